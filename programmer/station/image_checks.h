#pragma once
// What a received image must satisfy before it is taken: a general block and
// records inside the data model. The refusals name what was wrong.

#include "programmer/station/station_image.h"

#include <QString>
#include <optional>

// ChannelCount 0 or above 99, SpecialChannelIndex not below ChannelCount.
std::optional<QString> validateReadGeneral(const StationImage& image);
// Squelch bytes outside the tables (recordIndex is 0-based, the message names
// the channel position from 1).
std::optional<QString> validateChannelRecord(const ChannelRecord& record, std::uint8_t dcsPolarity,
                                             int recordIndex);
// "Станция передала данные вне допустимых значений: <what>"
QString readRefusal(const QString& what);
