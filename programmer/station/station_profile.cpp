/*
 * Linear and switch lookups that link band codes, profiles and menu items; both return pointers to
 * static constants, or nullptr.
 */
#include "programmer/station/station_profile.h"

const StationType* stationTypeOf(const StationProfile& profile) {
    for (const StationType& type : kStationTypes)
        if (type.profile && type.profile->bandCode == profile.bandCode) return &type;
    return nullptr;
}

const StationProfile* profileForBandCode(std::uint8_t code) {
    switch (code) {
        case 0: return &kProfile144to174;
        // Code 2 yields a profile whose own bandCode is 1.
        case 1:
        case 2: return &kProfile30to60;
        case 3: return &kProfile400to486;
        default: return nullptr;
    }
}
