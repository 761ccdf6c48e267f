#pragma once
// The tuning side of the station: probe, front-panel commands, calibration
// block, serial number and processor date.

#include "responder.h"

#include <memory>

namespace vstation {
std::unique_ptr<Responder> makeTunerResponder();
}
