#pragma once
// A station read becomes the plan: the one way from what a station sends
// after command 30 to the program's state, for the transfer window, t17k read
// and t17k decode alike.

#include "common/result.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/station/station_image.h"

#include <cstdint>
#include <span>

// Takes a decoded, checked read into the state: the image (IdNumber keeps
// the value of the last check; the settings text shows the station's), the
// profile of the received BandCode, ModuleType, and replaces
// state.generalSettings and state.table (standard headers). DataChecked
// stays as it is.
void applyStationRead(const StationImage& read, ProgrammerState& state);

// decodeReadImage, then applyStationRead. On a refusal the state is left as
// it was.
Result<> decodeReadStream(std::span<const std::uint8_t> stream, ProgrammerState& state);
