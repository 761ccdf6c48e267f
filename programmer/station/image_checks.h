#pragma once
// What a received image must satisfy before it is taken: a general block and
// records inside the data model. The refusals name what was wrong.

#include "common/result.h"
#include "programmer/station/station_image.h"

#include <QString>

// ChannelCount 0 or above 99, SpecialChannelIndex not below ChannelCount.
Result<> validateReadGeneral(const StationImage& image);
// Squelch bytes outside the tables (recordIndex is 0-based, the message names
// the channel position from 1).
Result<> validateChannelRecord(const ChannelRecord& record, std::uint8_t dcsPolarity, int recordIndex);
// "Станция передала данные вне допустимых значений: <what>"
QString readRefusal(const QString& what);
