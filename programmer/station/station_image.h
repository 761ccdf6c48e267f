/*
 * Plain data with no logic: one block of station-wide settings followed by a fixed table of 99
 * channel records. Each record is a raw 18-byte array whose fields are reached through the offsets
 * in record, so no compiler padding can shift them.
 */
#pragma once
// The byte image of a station's programmable memory.

#include <array>
#include <cstdint>

inline constexpr int kMaxChannels = 99;
inline constexpr int kRecordSize = 18;

// Offsets of the fields inside one 18-byte channel record.
namespace record {
inline constexpr int Flags = 0;
inline constexpr int ChannelNumber = 1;
inline constexpr int RxCode = 2;  // 3 bytes
// RxCode fills bytes 2 to 4, so this starts at 5 and ends at 7, right before RxSquelchCode.
inline constexpr int TxCode = 5;  // 3 bytes
inline constexpr int RxSquelchCode = 8;
inline constexpr int TxSquelchCode = 9;
inline constexpr int RxTone = 10;
inline constexpr int TxTone = 11;
inline constexpr int SquelchLevel = 12;
inline constexpr int PowerMin = 13;
inline constexpr int PowerMax = 14;
inline constexpr int TxOffFlags = 15;
inline constexpr int TimeValue = 16;
inline constexpr int Reserved = 17;
}  // namespace record

using ChannelRecord = std::array<std::uint8_t, kRecordSize>;

struct StationImage {
    std::array<std::uint8_t, 3> SerialNumber{};
    std::uint8_t Brightness = 0;
    std::uint8_t Volume = 0;
    // A byte can hold 255 but Channels has 99 entries, so compare with kMaxChannels before using
    // this as a loop bound.
    std::uint8_t ChannelCount = 0;
    std::uint8_t KeyBeep = 0;
    std::uint8_t SpecialChannelIndex = 0;
    std::array<std::uint8_t, 10> Tones{};
    std::uint16_t IdNumber = 0;
    std::uint8_t FvCode = 0;
    std::uint8_t MinVolume = 0;
    std::uint8_t DcsPolarity = 0;
    std::uint8_t FeatureFlags = 0;
    std::uint8_t ModuleType = 0;
    std::uint8_t BandCode = 0;
    std::array<ChannelRecord, kMaxChannels> Channels{};
};

inline constexpr std::uint8_t kWriteCommand = 20;
inline constexpr std::uint8_t kReadCommand = 30;
