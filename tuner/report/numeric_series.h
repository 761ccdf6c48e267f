#pragma once
// The numeric series of the calibration block: positions 1..34, each as three
// decimal digits with leading zeros, 102 digits in all. The technician pastes it
// into Edit20 ("Обновить") and the report keeps it in two cells of column 1.

#include "common/result.h"

#include <QString>
#include <array>
#include <cstdint>
#include <utility>

namespace tuner {

inline constexpr int kSeriesValueCount = 34;
inline constexpr int kSeriesGroupDigits = 3;
inline constexpr int kSeriesDigitCount = kSeriesValueCount * kSeriesGroupDigits;  // 102
// Positions 1..17 go into the first report cell, 18..34 into the second.
inline constexpr int kSeriesFirstCellValues = 17;
inline constexpr const char* kSeriesCellPrefix = "K";  // Latin K
inline constexpr const char* kSeriesIncompleteMessage = "Вы ввели не все цифры";

// The 34 calibration values in position order (index 0 = position 1).
using SeriesValues = std::array<std::uint8_t, kSeriesValueCount>;

// All 102 digits: 5 -> "005", 120 -> "120", 255 -> "255".
QString numericSeriesText(const SeriesValues& values);

// The two report cells: "K" + digits of positions 1..17, "K" + 18..34.
std::pair<QString, QString> seriesReportCells(const SeriesValues& values);

// "Обновить": a text of another length than 102 -> "Вы ввели не все цифры";
// each group of three characters is read as StrToInt reads it and stored as its
// low byte ("300" -> 44); a group that is no number gives the conversion message
// "'%s' is not a valid integer value" and nothing is taken.
Result<SeriesValues> parseNumericSeries(const QString& text);

}  // namespace tuner
