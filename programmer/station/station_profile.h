#pragma once
// The band variants of the station and the station types of the programmer's
// "Тип радиостанции" menu.

#include <cstdint>

struct StationProfile {
    const char* caption;         // main window caption
    std::int32_t lowerLimit;     // kHz
    std::int32_t upperLimit;     // kHz
    std::int32_t dividerFactor;  // P: 32 or 8
    std::int32_t ifOffset;       // kHz, added to receive frequencies
    std::uint8_t bandCode;
};

inline constexpr StationProfile kProfile30to60{"Сорвел ТМ-16", 30000, 60000, 8, 10700, 1};
inline constexpr StationProfile kProfile144to174{"Сорвел ТМ-17", 140000, 174000, 32, 45000, 0};
inline constexpr StationProfile kProfile400to486{"Сорвел ТМ-19", 400000, 486000, 32, -45000, 3};

// One item of the "Тип радиостанции" menu, in the menu's order. Choosing an
// item makes its profile current; an item without a profile is shown
// disabled and cannot be chosen.
struct StationType {
    const char* menuItem;  // the item's objectName
    const char* menuCaption;
    const StationProfile* profile;
};

inline constexpr StationType kStationTypes[] = {
    {"N3062", "30-60 МГц", &kProfile30to60},
    {"N3063", "144-174 МГц", &kProfile144to174},
    {"N3064", "300-345 МГц", nullptr},
    {"N3065", "400-486 Мгц", &kProfile400to486},
};

// The profiles a station type can be, in the menu's order. (Written out:
// with -fsanitize=undefined a pointer test is no constant expression, so the
// list cannot be worked out from kStationTypes at compile time.)
inline constexpr const StationProfile* kProfiles[] = {&kProfile30to60, &kProfile144to174, &kProfile400to486};

// The station type whose profile is profile (a copy will do: the band code
// tells the profiles apart); nullptr for a profile of no menu item.
const StationType* stationTypeOf(const StationProfile& profile);

// The profile a received band code stands for: 0 -> 144-174, 1 and 2 ->
// 30-60, 3 -> 400-486; nullptr for any other code.
const StationProfile* profileForBandCode(std::uint8_t code);
