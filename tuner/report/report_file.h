#pragma once
// What the tuning window's report controls and `t17k report` do to a report
// file, each call whole (open, work, close) and without dialogs, so that it
// can run off the window thread. Failures are whole messages for the user.

#include "common/result.h"
#include "tuner/report/numeric_series.h"

#include <QString>

namespace tuner {

// program: the spreadsheet program for .xls reports (empty: the setting or PATH).
Result<> checkReportFile(const QString& path, const QString& program = QString());

// "Запись": the series below "Конец теста", saved. The row of the first of the
// two series cells on success.
Result<int> writeSeriesToReportFile(const QString& path, const SeriesValues& values,
                                    const QString& program = QString());

// The 102 digits of the series standing below "Конец теста".
Result<QString> readSeriesFromReportFile(const QString& path, const QString& program = QString());

// "Числовой ряд записан в отчет «NAME»: строки N и N+1."
QString seriesWrittenText(const QString& path, int firstRow);

}  // namespace tuner
