#pragma once
// "Шаг перестройки": the step choices 1, 2, 5, 10, 20, 50 and the wrapping
// step of a byte value.

#include <array>
#include <cstdint>

namespace tuner {

// The steps of RadioButton3..RadioButton8, in that order.
inline constexpr std::array<int, 6> kTuningSteps = {1, 2, 5, 10, 20, 50};

enum class StepDirection { Up, Down };

// The step of the chosen radio button (0 for RadioButton3 .. 5 for
// RadioButton8); 1 for anything else, as the first choice is the default.
int TuningStep(int choiceIndex);

// Wraps modulo 256: 250 + 10 -> 4, 3 - 5 -> 254.
std::uint8_t steppedValue(std::uint8_t value, int step, StepDirection direction);

}  // namespace tuner
