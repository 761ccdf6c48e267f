#pragma once
// The station type a "--profile BAND" names: "30-60", "144-174" or "400-486",
// exactly.

#include "programmer/station/station_profile.h"

#include <QString>

// Nothing when the name is none of them.
const StationProfile* profileNamed(const QString& name);
