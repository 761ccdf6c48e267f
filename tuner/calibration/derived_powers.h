#pragma once
// Four power settings follow their partner at a fixed distance: changing the
// partner moves the dependent value on the screen and in the block (it reaches
// the station with the next block write).

#include "tuner/calibration/parameter_texts.h"

namespace tuner {

struct DerivedPowerRule {
    int changed;    // position whose change drives the rule
    int dependent;  // position that follows it
    int offset;     // dependent := changed + offset
};

inline constexpr std::array<DerivedPowerRule, 4> kDerivedPowerRules = {{
    {31, 29, 87 - 121},   // POW_40 -> POW_25
    {25, 27, 44 - 25},    // POW_5  -> POW_10
    {26, 28, 171 - 155},  // P1_5   -> P1_10
    {32, 30, 203 - 244},  // P1_40  -> P1_25
}};

// After position `changed` was set: reads its field text, writes the sum into
// the dependent field as it is (it may be negative or above 255) and its low
// byte into the dependent position. Other positions, or a field text that is
// no integer, change nothing.
void UpdateDerivedPowers(int changed, ParameterBlock& block, ParameterTexts& texts);

}  // namespace tuner
