#pragma once
// The station's values as the program shows them: a record as its table row,
// and the general block as the settings lines a read writes.

#include "programmer/plan/channel_table.h"
#include "programmer/station/station_codec.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// A channel as its row: frequencies "%6.2f" with a comma or the repeater
// marker, squelch codes of the channel's mode (the other mode "Нет"), "Нет"
// for no tone and no time, "12,5"/"25", "Норм"/"RSSI"/"OFF".
ChannelRow channelRow(const ChannelValues& values, std::uint8_t dcsPolarity, const StationProfile& profile);
ChannelRow channelRowOfRecord(const ChannelRecord& record, std::uint8_t dcsPolarity,
                              const StationProfile& profile);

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
