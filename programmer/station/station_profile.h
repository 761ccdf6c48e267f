#pragma once
// The band variants of the station and the current profile of the programmer.

#include <cstdint>

struct StationProfile {
    const char* menuItem;        // objectName of the "Тип радиостанции" item
    const char* caption;         // main window caption
    std::int32_t lowerLimit;     // kHz
    std::int32_t upperLimit;     // kHz
    std::int32_t dividerFactor;  // P: 32 or 8
    std::int32_t ifOffset;       // kHz, added to receive frequencies
    std::uint8_t bandCode;
};

inline constexpr StationProfile kProfile30to60{"N3062", "Сорвел ТМ-16", 30000, 60000, 8, 10700, 1};
inline constexpr StationProfile kProfile144to174{"N3063", "Сорвел ТМ-17", 140000, 174000, 32, 45000, 0};
inline constexpr StationProfile kProfile400to486{"N3065", "Сорвел ТМ-19", 400000, 486000, 32, -45000, 3};
inline constexpr const StationProfile* kProfiles[] = {&kProfile30to60, &kProfile144to174, &kProfile400to486};

// The profile a received band code stands for: 0 -> 144-174, 1 and 2 ->
// 30-60, 3 -> 400-486; nullptr for any other code.
const StationProfile* profileForBandCode(std::uint8_t code);
