/*
 * Puts a station profile in force in the shared state, where the profile's own band code replaces
 * the one passed in.
 */
#include "programmer/plan/programmer_state.h"

void ApplyProfileState(ProgrammerState& state, const StationProfile& profile) {
    state.profile = profile;
    state.BandCode = profile.bandCode;
}

const StationProfile* SelectProfileByBandCode(ProgrammerState& state, std::uint8_t code) {
    // A code that maps to no profile stays here while the former profile remains in force.
    state.BandCode = code;
    const StationProfile* profile = profileForBandCode(code);
    if (profile) ApplyProfileState(state, *profile);
    return profile;
}
