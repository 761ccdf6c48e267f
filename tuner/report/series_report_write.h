#pragma once
// "Запись" into the report: the two cells of the numeric series go directly
// below the first cell of column 1 that reads exactly "Конец теста", and the
// workbook is saved.

#include "common/result.h"
#include "tuner/report/numeric_series.h"
#include "tuner/report/report_workbook.h"

namespace tuner {

inline constexpr const char* kEndOfTestText = "Конец теста";

struct SeriesWrite {
    bool ok = false;
    int endOfTestRow = 0;  // the row of "Конец теста"; 0 when not found
    QString error;         // for the user
};

// Without "Конец теста", or with it in one of the last two rows of the grid,
// nothing is changed.
SeriesWrite writeSeriesIntoReport(ReportWorkbook& workbook, const SeriesValues& values);

// The 102 digits of the two cells below "Конец теста" ("K" and 51 digits each).
Result<QString> readSeriesFromReport(const ReportWorkbook& workbook);

}  // namespace tuner
