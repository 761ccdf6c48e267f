/*
 * Checks how a band code selects a station profile and what that selection leaves untouched. Each
 * case starts from the 400 to 486 profile with a checked image, selects by code, and compares the
 * returned pointer, the stored code and the four profile values. A last test pins the start values
 * of a new state.
 */
#include "programmer/plan/programmer_state.h"
#include "programmer/station/station_profile.h"

#include <gtest/gtest.h>

namespace {

struct BandCase {
    std::uint8_t code;
    const StationProfile* expected;  // nullptr: nothing applied
    std::uint8_t bandAfter;
};

class ProfileByBandCode : public ::testing::TestWithParam<BandCase> {};

TEST_P(ProfileByBandCode, StoresCodeThenAppliesItsProfile) {
    const BandCase c = GetParam();
    ProgrammerState state;
    ApplyProfileState(state, kProfile400to486);  // a non-start profile to see what changes
    state.DataChecked = true;
    // Set by hand so that a change of the image by the selection would show.
    state.image.BandCode = 3;

    const StationProfile* applied = SelectProfileByBandCode(state, c.code);

    EXPECT_EQ(applied, c.expected);
    // An applied profile stores its own code, so 2 ends as 1. A code without a profile, such as 7,
    // is stored as given.
    EXPECT_EQ(state.BandCode, c.bandAfter);
    // Without a match the limits applied before must stay, although the band code has changed.
    const StationProfile& limits = c.expected ? *c.expected : kProfile400to486;
    EXPECT_EQ(state.profile.lowerLimit, limits.lowerLimit);
    EXPECT_EQ(state.profile.upperLimit, limits.upperLimit);
    EXPECT_EQ(state.profile.dividerFactor, limits.dividerFactor);
    EXPECT_EQ(state.profile.ifOffset, limits.ifOffset);
    // A profile change leaves the checked image and its flag alone.
    EXPECT_TRUE(state.DataChecked);
    EXPECT_EQ(state.image.BandCode, 3);
}

INSTANTIATE_TEST_SUITE_P(Codes, ProfileByBandCode,
                         ::testing::Values(BandCase{0, &kProfile144to174, 0}, BandCase{1, &kProfile30to60, 1},
                                           BandCase{2, &kProfile30to60, 1}, BandCase{3, &kProfile400to486, 3},
                                           BandCase{4, nullptr, 4}, BandCase{7, nullptr, 7},
                                           BandCase{255, nullptr, 255}));

TEST(Profile, StartValuesAreThoseOf144to174) {
    const ProgrammerState state;
    EXPECT_EQ(state.profile.lowerLimit, kProfile144to174.lowerLimit);
    EXPECT_EQ(state.profile.upperLimit, kProfile144to174.upperLimit);
    EXPECT_EQ(state.profile.dividerFactor, kProfile144to174.dividerFactor);
    EXPECT_EQ(state.profile.ifOffset, kProfile144to174.ifOffset);
    EXPECT_EQ(state.BandCode, kProfile144to174.bandCode);
    EXPECT_EQ(kProfile144to174.lowerLimit, 140000);  // not 144000
}

}  // namespace
