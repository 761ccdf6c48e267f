#include "programmer/station/station_profile.h"

#include "programmer/programmer_state.h"

void ApplyProfileState(ProgrammerState& state, const StationProfile& profile) {
    state.profile.lowerLimit = profile.lowerLimit;
    state.profile.upperLimit = profile.upperLimit;
    state.profile.dividerFactor = profile.dividerFactor;
    state.profile.ifOffset = profile.ifOffset;
    state.BandCode = profile.bandCode;
}

const StationProfile* SelectProfileByBandCode(ProgrammerState& state, std::uint8_t code) {
    state.BandCode = code;
    const StationProfile* profile = nullptr;
    switch (code) {
        case 0:
            profile = &kProfile144to174;
            break;
        case 1:
        case 2:
            profile = &kProfile30to60;
            break;
        case 3:
            profile = &kProfile400to486;
            break;
        default:
            return nullptr;
    }
    ApplyProfileState(state, *profile);
    return profile;
}
