/*
 * Puts the two series cells below the end-of-test marker and reads them back, through the
 * ReportWorkbook interface alone. Both directions look the marker up anew and share the constants
 * for prefix and digit counts. Writing includes the save, while closing the workbook is left to
 * the caller.
 */
#include "tuner/report/series_report_write.h"

#include <algorithm>

namespace tuner {

SeriesWrite writeSeriesIntoReport(ReportWorkbook& workbook, const SeriesValues& values) {
    const QString marker = QString::fromUtf8(kEndOfTestText);
    const int row = workbook.firstRowWithText(marker);
    if (row == 0) {
        return {false, 0,
                QStringLiteral(
                    "В первом столбце отчета нет ячейки «%1»: числовой ряд не записан, отчет не изменен.")
                    .arg(marker)};
    }
    // Two rows must fit below the marker. In a grid of 65536 rows a marker in row 65534 passes and
    // one in row 65535 is refused. The row is returned all the same, which tells the caller that
    // the marker was found.
    if (row > workbook.gridRows() - 2) {
        return {
            false, row,
            QStringLiteral("«%1» стоит в строке %2, а лист кончается строкой %3: двум строкам числового ряда "
                           "под ней нет места")
                .arg(marker, QString::number(row), QString::number(workbook.gridRows()))};
    }
    const auto [first, second] = seriesReportCells(values);
    // Both cells are set before the one save(), so no file is written with half a series.
    workbook.setCellText(row + 1, first);
    workbook.setCellText(row + 2, second);
    const Result<> saved = workbook.save();
    if (!saved) return {false, row, saved.error()};
    return {true, row, QString()};
}

Result<QString> readSeriesFromReport(const ReportWorkbook& workbook) {
    const QString marker = QString::fromUtf8(kEndOfTestText);
    const int row = workbook.firstRowWithText(marker);
    if (row == 0) return Failure{QStringLiteral("В первом столбце отчета нет ячейки «%1».").arg(marker)};
    const QString prefix = QString::fromLatin1(kSeriesCellPrefix);
    const int digitsPerCell[] = {kSeriesFirstCellValues * kSeriesGroupDigits,
                                 (kSeriesValueCount - kSeriesFirstCellValues) * kSeriesGroupDigits};
    QString digits;
    for (int i = 0; i < 2; ++i) {
        const QString cell = workbook.cellText(row + 1 + i);
        const QString body = cell.mid(prefix.size());
        // For an empty body this test is true, and the length check below refuses it. The plain
        // range also keeps out digits of other scripts, which QChar::isDigit() would accept.
        const bool allDigits =
            std::all_of(body.begin(), body.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!cell.startsWith(prefix) || body.size() != digitsPerCell[i] || !allDigits) {
            return Failure{
                QStringLiteral("Под ячейкой «%1» (строка %2) нет числового ряда: в строке %3 должно "
                               "стоять «%4» и %5 цифр.")
                    .arg(marker)
                    .arg(row)
                    .arg(row + 1 + i)
                    .arg(prefix)
                    .arg(digitsPerCell[i])};
        }
        digits += body;
    }
    return digits;
}

}  // namespace tuner
