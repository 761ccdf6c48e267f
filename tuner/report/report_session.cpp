#include "tuner/report/report_session.h"

#include "tuner/report/report_workbook.h"
#include "tuner/report/series_report_write.h"

#include <QDir>
#include <QFileInfo>

namespace tuner {

ReportSession::ReportSession(UserDialogs& dialogs, QString spreadsheetProgram)
    : dialogs_(dialogs), program_(std::move(spreadsheetProgram)) {}

bool ReportSession::chooseAndOpen() {
    FileDialogRequest request;
    request.folder = QDir::homePath();
    request.filter = QString::fromUtf8(kReportFileFilter);
    const auto chosen = dialogs_.chooseOpenFile(request);
    if (!chosen) return false;
    return openReport(*chosen);
}

bool ReportSession::openReport(const QString& path) {
    path_.clear();
    WorkbookOpen opened = openReportWorkbook(path, program_);
    if (!opened.workbook) {
        dialogs_.showMessage(QStringLiteral("Не удалось открыть отчет «%1»: %2").arg(QFileInfo(path).fileName(), opened.error));
        return false;
    }
    opened.workbook->close();
    path_ = path;
    return true;
}

bool ReportSession::writeSeries(const SeriesValues& values) {
    if (path_.isEmpty()) {
        dialogs_.showMessage(QStringLiteral("Отчет не открыт: выберите файл отчета кнопкой «...»."));
        return false;
    }
    const QString name = QFileInfo(path_).fileName();
    WorkbookOpen opened = openReportWorkbook(path_, program_);
    if (!opened.workbook) {
        dialogs_.showMessage(QStringLiteral("Не удалось открыть отчет «%1»: %2").arg(name, opened.error));
        return false;
    }
    const SeriesWrite written = writeSeriesIntoReport(*opened.workbook, values);
    opened.workbook->close();
    if (!written.ok) {
        dialogs_.showMessage(written.endOfTestRow == 0
                                 ? written.error
                                 : QStringLiteral("Отчет «%1» не записан: %2").arg(name, written.error));
        return false;
    }
    return true;
}

bool ReportSession::takeSeries(const QString& text, SeriesValues& values) {
    const SeriesParse parsed = parseNumericSeries(text);
    if (!parsed.values) {
        dialogs_.showMessage(parsed.error);
        return false;
    }
    values = *parsed.values;
    return true;
}

}  // namespace tuner
