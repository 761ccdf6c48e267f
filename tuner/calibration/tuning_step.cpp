/*
 * Looks up the chosen step, with a fallback for an index out of range, and moves a byte by it in
 * int arithmetic before cutting the result.
 */
#include "tuner/calibration/tuning_step.h"

#include "tuner/calibration/parameter_block.h"

namespace tuner {

int TuningStep(int choiceIndex) {
    if (choiceIndex < 0 || choiceIndex >= static_cast<int>(kTuningSteps.size())) return kTuningSteps[0];
    return kTuningSteps[static_cast<std::size_t>(choiceIndex)];
}

std::uint8_t steppedValue(std::uint8_t value, int step, StepDirection direction) {
    return lowByte(direction == StepDirection::Up ? value + step : value - step);
}

}  // namespace tuner
