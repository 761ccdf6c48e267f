// t17k report: the numeric series of a report workbook, read or written as
// "Запись" of the tuning tool writes it.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "common/config_folder.h"
#include "tuner/calibration/opros_file.h"
#include "tuner/report/report_file.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The values to write: typed digits, or an Opros.txt; nothing (and a message)
// when they are refused.
std::optional<tuner::SeriesValues> valuesToWrite(const CommandLine& cl) {
    // runReport refuses --write and --opros together and calls this only when one of them is set,
    // so reaching the file branch below means that --opros was given.
    if (cl.isSet(QStringLiteral("write"))) {
        const Result<tuner::SeriesValues> parsed =
            tuner::parseNumericSeries(cl.value(QStringLiteral("write")));
        if (!parsed) {
            printErr(QStringLiteral("t17k report: --write: %1").arg(parsed.error()));
            return std::nullopt;
        }
        // The parsed series is copied out of the Result only after the error check, so the caller
        // sees either a complete set of values or nullopt with the message already printed.
        return *parsed;
    }
    const QString path = cl.value(QStringLiteral("opros"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printErr(QStringLiteral("t17k report: не удалось прочитать %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // parseOprosText fills this block through a reference. It is read only after the parse has
    // succeeded, and just its values go on to the report.
    tuner::ParameterBlock block;
    if (const auto taken = tuner::parseOprosText(file.readAll(), block, QFileInfo(path).fileName()); !taken) {
        printErr(QStringLiteral("t17k report: %1").arg(taken.error()));
        return std::nullopt;
    }
    return block.values;
}

}  // namespace

// Ends with 0 when the series was printed or written, 1 when an existing workbook refuses, and 2
// for wrong usage, unusable input values or a report path that does not exist. cl.parse can end
// the command earlier with a status of its own.
int runReport(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("report"), QStringLiteral("REPORT.xls|REPORT.xlsx [--write DIGITS | --opros FILE]"),
        QStringLiteral("Without an option, prints the numeric series standing below the cell\n"
                       "\"Конец теста\" of column 1 of the report's active sheet: the 102 digits of the\n"
                       "two cells \"K\" + 51 digits. With --write, writes a series of 102 digits there as\n"
                       "\"Запись\" of P_T17K_Opt does; with --opros, the 34 values of an Opros.txt.\n"
                       "A .xls report goes through LibreOffice (%1 [All]\n"
                       "SpreadsheetProgram, else soffice on PATH).")
            .arg(QString::fromLatin1(kOptionsFileName)));
    cl.addArgument(QStringLiteral("REPORT"), QStringLiteral("The report workbook (.xls or .xlsx)."));
    cl.addValue({QStringLiteral("write")}, QStringLiteral("DIGITS"),
                QStringLiteral("The 102 digits to write."));
    cl.addValue({QStringLiteral("opros")}, QStringLiteral("FILE"),
                QStringLiteral("Write the values of this Opros.txt."));
    if (auto status = cl.parse(args, 1, 1)) return *status;
    const bool writing = cl.isSet(QStringLiteral("write")) || cl.isSet(QStringLiteral("opros"));
    if (cl.isSet(QStringLiteral("write")) && cl.isSet(QStringLiteral("opros"))) {
        printErr(QStringLiteral("t17k report: --write and --opros exclude each other"));
        printErr(cl.usageLine());
        return 2;
    }
    // The status for a failed read or write is settled here, before either branch opens the
    // workbook, so both report the same condition alike: a mistyped path gives 2, a workbook
    // without a readable series gives 1.
    const QString report = cl.argument(0);
    // A report that is not there is a file error; one that refuses is not.
    const int refused = QFileInfo::exists(report) ? 1 : 2;
    if (!writing) {
        const Result<QString> series = tuner::readSeriesFromReportFile(report);
        if (!series) {
            printErr(series.error());
            return refused;
        }
        printOut(*series);
        return 0;
    }
    // The values are parsed in full before the report is opened for writing. A refused --write or
    // a bad Opros.txt therefore leaves the workbook as it was, and valuesToWrite has already said
    // why.
    const auto values = valuesToWrite(cl);
    if (!values) return 2;
    const Result<int> written = tuner::writeSeriesToReportFile(report, *values);
    if (!written) {
        printErr(written.error());
        return refused;
    }
    printOut(tuner::seriesWrittenText(report, *written));
    return 0;
}
