#pragma once
// A station read turned back into the settings text and the channel table.
// The pieces serve a read that arrives byte by byte; decodeReadStream does a
// whole received stream at once.

#include "programmer/plan/channel_table.h"
#include "programmer/station/image_streams.h"
#include "programmer/station/station_image.h"
#include "programmer/station/station_profile.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

struct ProgrammerState;

// Stores the 28 general bytes into the image: every field but IdNumber, which
// keeps the value of the last check.
void storeReadGeneral(std::span<const std::uint8_t, kReadGeneralSize> bytes, StationImage& image);

// Refusal of a general block outside the data model: ChannelCount 0 or above
// 99, SpecialChannelIndex not below ChannelCount. Nothing when it is sound.
std::optional<QString> validateReadGeneral(const StationImage& image);
// Refusal of a record with squelch bytes outside the tables (recordIndex is
// 0-based, the message names the channel position from 1).
std::optional<QString> validateChannelRecord(const ChannelRecord& record, std::uint8_t dcsPolarity,
                                             int recordIndex);

// The settings lines, in the order a read adds them.
inline constexpr const char* kSettingsHeader = "[Общие установки]";
QString serialNumberLine(const std::array<std::uint8_t, 3>& serial);  // "Серийный номер=0A0B0C"
QString idNumberLine(std::uint8_t high, std::uint8_t low);            // "Id_номер=12#*"
QString toneLine(int n, std::uint8_t byte);                           // "Тон8=1990"
// "P_1=5" .. "P_4=40", then "Яркость диодов=" .. "ВУ=" (13 lines).
QStringList settingsTailLines(const StationImage& image);
// "СК=" and the number of the record at SpecialChannelIndex.
QString specialChannelLine(const StationImage& image);
// All 27 lines of a read from an image whose general block and records are in.
QStringList readSettingsLines(const StationImage& image);

// One record as its table row.
ChannelRow decodeChannelRecord(const ChannelRecord& record, std::uint8_t dcsPolarity,
                               const CurrentProfile& profile);

// A whole read stream (the bytes after command 30): validates it, stores it
// into state.image (IdNumber untouched), applies the profile of the received
// BandCode, takes ModuleType, and replaces state.generalSettings and
// state.table (standard headers). DataChecked stays as it is. On a refusal the
// message comes back and the state is left as it was.
std::optional<QString> decodeReadStream(std::span<const std::uint8_t> stream, ProgrammerState& state);
