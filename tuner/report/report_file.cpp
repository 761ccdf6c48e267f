/*
 * Runs each report operation on a workbook of its own, closed again before the outcome is judged,
 * so no open book outlives a call. The messages are completed here: a whole refusal passes
 * unchanged, while a bare reason gets the file name put before it.
 */
#include "tuner/report/report_file.h"

#include "tuner/report/report_workbook.h"
#include "tuner/report/series_report_write.h"

#include <QFileInfo>

namespace tuner {

namespace {

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

QString openFailure(const QString& path, const QString& why) {
    return isWholeRefusal(why) ? why
                               : QStringLiteral("Не удалось открыть отчет «%1»: %2").arg(nameOf(path), why);
}

}  // namespace

Result<> checkReportFile(const QString& path, const QString& program) {
    const auto opened = openReportWorkbook(path, program);
    if (!opened) return Failure{openFailure(path, opened.error())};
    (*opened)->close();
    return {};
}

Result<int> writeSeriesToReportFile(const QString& path, const SeriesValues& values, const QString& program) {
    const auto opened = openReportWorkbook(path, program);
    if (!opened) return Failure{openFailure(path, opened.error())};
    const SeriesWrite written = writeSeriesIntoReport(**opened, values);
    (*opened)->close();
    // The series starts one row below the marker, so a marker in row 40 gives 41.
    if (written.ok) return written.endOfTestRow + 1;
    // Row 0 means that the marker was not found, and that message is already a full sentence, as
    // is a lock refusal returned by save().
    if (written.endOfTestRow == 0 || isWholeRefusal(written.error)) return Failure{written.error};
    return Failure{QStringLiteral("Отчет «%1» не записан: %2").arg(nameOf(path), written.error)};
}

Result<QString> readSeriesFromReportFile(const QString& path, const QString& program) {
    const auto opened = openReportWorkbook(path, program);
    if (!opened) return Failure{openFailure(path, opened.error())};
    Result<QString> series = readSeriesFromReport(**opened);
    (*opened)->close();
    return series;
}

QString seriesWrittenText(const QString& path, int firstRow) {
    return QStringLiteral("Числовой ряд записан в отчет «%1»: строки %2 и %3.")
        .arg(nameOf(path), QString::number(firstRow), QString::number(firstRow + 1));
}

}  // namespace tuner
