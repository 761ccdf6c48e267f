#pragma once
// The report controls of the tuning window, without the widgets:
//
//   SpeedButton1 "..."   -> chooseAndOpen(): open dialog (home folder, filter
//                           kReportFileFilter "Файлы(*.xls *.xlsx)");
//                           true: a report is chosen -> set Edit20 to
//                           kReportOpenedText ("Файл открыт") and enable BitBtn24.
//   BitBtn24 "Запись"    -> writeSeries(ParameterBlock): reopens the chosen report,
//                           puts the series below "Конец теста" and saves it, so
//                           it can be pressed again and again.
//   BitBtn23 "Обновить"  -> takeSeries(Edit20 text, ParameterBlock): true -> the
//                           values were replaced, run ShowParameters.
//
// Every refusal or failure is shown through the UserDialogs given here, and the
// call returns false. Nothing here uses the serial link. Opening and writing
// (a .xls conversion takes seconds, a large .xlsx too) go through the long-work
// runner: the window runs them off its thread; by default they run in place.

#include "common/user_dialogs.h"
#include "tuner/calibration/parameter_block.h"
#include "tuner/report/numeric_series.h"

#include <QString>
#include <functional>

namespace tuner {

static_assert(kSeriesValueCount == kParameterCount);

inline constexpr const char* kReportOpenedText = "Файл открыт";
// Shown as it reads; Qt takes the patterns from the brackets.
inline constexpr const char* kReportFileFilter = "Файлы(*.xls *.xlsx)";

class ReportSession {
public:
    // spreadsheetProgram: the program for .xls reports; empty: the options
    // file's setting or LibreOffice on PATH (see common/office_conversion.h).
    explicit ReportSession(UserDialogs& dialogs, QString spreadsheetProgram = QString());

    // The open dialog, then openReport(). A cancel changes nothing.
    bool chooseAndOpen();
    // Checks that the workbook opens; on failure the reason is shown and no
    // report stays chosen (the previous one is forgotten).
    bool openReport(const QString& path);

    bool hasReport() const { return !path_.isEmpty(); }

    // Runs `work` (which touches no widget) and returns when it has ended.
    using LongWorkRunner = std::function<void(const std::function<void()>& work)>;
    void setLongWorkRunner(LongWorkRunner runner) { runLong_ = std::move(runner); }
    // After a successful writeSeries(): what was written where, for the message area.
    const QString& lastWriteNote() const { return lastWriteNote_; }

    bool writeSeries(const SeriesValues& values);
    bool writeSeries(const ParameterBlock& block) { return writeSeries(block.values); }
    // All 34 values or none: a refused text leaves `values` as it was.
    bool takeSeries(const QString& text, SeriesValues& values);
    bool takeSeries(const QString& text, ParameterBlock& block) { return takeSeries(text, block.values); }

private:
    void run(const std::function<void()>& work);

    UserDialogs& dialogs_;
    QString program_;
    QString path_;
    QString lastWriteNote_;
    LongWorkRunner runLong_;
};

}  // namespace tuner
