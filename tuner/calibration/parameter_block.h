#pragma once
// The 34 calibration bytes the tool keeps for the station, and where each one
// lives in the station's memory.

#include <array>
#include <cstdint>

namespace tuner {

inline constexpr int kParameterCount = 34;
// Positions 13..17 are kept in the block but never shown; the tool always
// sends them as 0.
inline constexpr int kFirstHiddenPosition = 13;
inline constexpr int kLastHiddenPosition = 17;

inline constexpr bool isHiddenPosition(int position) {
    return position >= kFirstHiddenPosition && position <= kLastHiddenPosition;
}
inline constexpr bool isValidPosition(int position) {
    return position >= 1 && position <= kParameterCount;
}

// Values wrap modulo 256: a typed 300 is kept as 44, -1 as 255.
inline constexpr std::uint8_t lowByte(long long value) {
    return static_cast<std::uint8_t>(static_cast<unsigned long long>(value) & 0xFFu);
}

// Positions count from 1, as the station's documentation does.
struct ParameterBlock {
    std::array<std::uint8_t, kParameterCount> values{};

    std::uint8_t& operator[](int position) { return values[static_cast<std::size_t>(position - 1)]; }
    std::uint8_t operator[](int position) const { return values[static_cast<std::size_t>(position - 1)]; }
    bool operator==(const ParameterBlock&) const = default;
};

// Station address of each position; entry 0 is unused and holds 0.
inline constexpr std::array<std::uint8_t, kParameterCount + 1> ParameterAddress = {
    0,  27, 28, 29, 30, 31, 32,      // audio level, amplifier on, sub-bands 1..6
    33, 34, 35, 36, 37, 38,          // audio level, amplifier off, sub-bands 1..6
    61, 62, 63, 64, 65,              // not shown
    66, 67, 68, 69, 70, 71,          // DEV CORF AF1 MOD2 D_ON D_OFF
    75,                              // TUNE
    76, 77, 78, 79, 80, 81, 82, 83,  // POW_5 P1_5 POW_10 P1_10 POW_25 P1_25 POW_40 P1_40
    84, 85,                          // G_ON G_OFF
};

}  // namespace tuner
