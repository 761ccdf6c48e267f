#pragma once
// A station read becomes the plan: the one way from the bytes a station sends
// after command 30 to the program's state, for the transfer window, t17k read
// and t17k decode alike.

#include "common/result.h"
#include "programmer/plan/programmer_state.h"

#include <cstdint>
#include <span>

// Validates the stream, stores it into state.image (IdNumber untouched),
// applies the profile of the received BandCode, takes ModuleType, and
// replaces state.generalSettings and state.table (standard headers).
// DataChecked stays as it is. On a refusal the state is left as it was.
Result<> decodeReadStream(std::span<const std::uint8_t> stream, ProgrammerState& state);
