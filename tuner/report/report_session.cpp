/*
 * Keeps the path of the chosen report between calls and turns failed results into a shown message
 * and false. No workbook stays open in between: checking and writing are each a complete job
 * passed to run(), and writeSeries() needs a path that openReport() has accepted.
 */
#include "tuner/report/report_session.h"

#include "tuner/report/report_file.h"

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
    // The work reads local copies, so it touches no member of the session while another thread
    // runs it.
    const QString program = program_;
    // Starts as a failure, so work that was never run cannot pass for a success.
    Result<> checked = Failure{QString()};
    run([&] { checked = checkReportFile(path, program); });
    if (!checked) {
        dialogs_.showMessage(checked.error());
        return false;
    }
    path_ = path;
    return true;
}

bool ReportSession::writeSeries(const SeriesValues& values) {
    lastWriteNote_.clear();
    if (path_.isEmpty()) {
        dialogs_.showMessage(QStringLiteral("Отчет не открыт: выберите файл отчета кнопкой «...»."));
        return false;
    }
    const QString path = path_;
    const QString program = program_;
    Result<int> written = Failure{QString()};
    run([&] { written = writeSeriesToReportFile(path, values, program); });
    if (!written) {
        dialogs_.showMessage(written.error());
        return false;
    }
    lastWriteNote_ = seriesWrittenText(path, *written);
    return true;
}

// The callers' lambdas write into their own local variables, which is why a runner must not return
// early.
void ReportSession::run(const std::function<void()>& work) {
    if (runLong_)
        runLong_(work);
    else
        work();
}

bool ReportSession::takeSeries(const QString& text, SeriesValues& values) {
    const Result<SeriesValues> parsed = parseNumericSeries(text);
    if (!parsed) {
        dialogs_.showMessage(parsed.error());
        return false;
    }
    values = *parsed;
    return true;
}

}  // namespace tuner
