#include "tuner/report/series_report_write.h"

namespace tuner {

SeriesWrite writeSeriesIntoReport(ReportWorkbook& workbook, const SeriesValues& values) {
    const QString marker = QString::fromUtf8(kEndOfTestText);
    int row = 0;
    for (int r = 1, last = workbook.lastUsedRow(); r <= last && row == 0; ++r)
        if (workbook.cellText(r) == marker) row = r;
    if (row == 0) {
        return {false, 0,
                QStringLiteral("В первом столбце отчета нет ячейки «%1»: числовой ряд не записан, отчет не изменен.")
                    .arg(marker)};
    }
    const auto [first, second] = seriesReportCells(values);
    workbook.setCellText(row + 1, first);
    workbook.setCellText(row + 2, second);
    const WorkbookResult saved = workbook.save();
    if (!saved.ok) return {false, row, saved.error};
    return {true, row, QString()};
}

}  // namespace tuner
