#pragma once
// CHIRP's CSV: the columns Location, Name, Frequency, Duplex, Offset, Tone,
// rToneFreq, cToneFreq, DtcsCode, DtcsPolarity, RxDtcsCode, CrossMode, Mode,
// TStep, Skip, Power, Comment (URCALL, RPT1CALL, RPT2CALL, DVCODE read and
// ignored); "," between fields, MHz with a point, UTF-8, CR LF.
//
// What the station holds maps both ways:
//  - receive frequency: Frequency; transmit: Duplex "" (the same), "+"/"-"
//    with Offset, "split" with the transmit frequency in Offset, "off" for
//    "Tx_Off" "OFF";
//  - CTCSS both ways or DCS both ways: Tone (transmit tone rToneFreq), TSQL
//    (cToneFreq both ways), DTCS (DtcsCode both ways), Cross with CrossMode
//    Tone->Tone, DTCS->DTCS, ->Tone, ->DTCS, Tone->, DTCS->; the receive
//    side of a cross takes cToneFreq or RxDtcsCode;
//  - DtcsPolarity: two letters, transmit then receive, N normal, R reversed;
//    a reversed code is the partner code of the station's pair table;
//  - Mode FM / NFM: "  SW" 25 / 12,5; Skip "S": "Скан." unticked;
//  - Power: "High" P_max 4, "Low" P_max 2 (the lowest the check takes), watts
//    the nearest of the settings' P_1..P_4 (level 1 taken as 2);
//  - Location: the channel number; Name the channel number, Comment empty.
// Columns CHIRP has no place for (Тон, ШП, P_min, Id_Тон, RSSI, Время, Акт)
// take the defaults of a new table on import.

#include "common/result.h"
#include "programmer/plan/csv_import.h"
#include "programmer/station/station_profile.h"

#include <QByteArray>
#include <QStringList>
#include <array>

// The table as CHIRP's CSV; notes get a line for every channel that left
// something behind ("канал 3: в CHIRP не переносятся: ШП 2") or was not
// written at all. settingsLines give the watts of P_1..P_4.
QByteArray chirpCsvBytes(const ChannelTable& table, const QStringList& settingsLines, QStringList* notes);

// The table of a CHIRP CSV for the profile: what does not fit the station
// is skipped or changed and noted row by row. A file without CHIRP's header
// row is refused.
Result<CsvImport> chirpTableFromCsv(const QByteArray& bytes, const StationProfile& profile,
                                    const QStringList& settingsLines);

// The watts of P_1..P_4 in the settings lines (5, 10, 25, 40 where a line is
// missing or not a number).
std::array<double, 4> powerWatts(const QStringList& settingsLines);
