// One "Запись" of the numeric series into a report: into a .xlsx (edited in
// place) and into a .xls (two LibreOffice runs: convert in and back, so the
// program's start dominates). Also the cost of opening a report with "...".
// The report is made here by LibreOffice from a small flat OpenDocument sheet.

#include "common/office_conversion.h"
#include "common/user_dialogs.h"
#include "tuner/report/report_file.h"
#include "tuner/report/report_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Lets a report session run with nobody present: messages go to stderr, questions are answered
// yes, and both file choosers behave as if cancelled.
class PrintingDialogs : public UserDialogs {
public:
    void showMessage(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool askYesNo(const QString&) override { return true; }
    void errorBeep() override {}
    void defaultBeep() override {}
    std::optional<QString> chooseSaveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> chooseOpenFile(const FileDialogRequest&) override { return std::nullopt; }
};

// rows: the filled rows; endOfTest: "Конец теста" in row rows - 2; lastRow:
// past the filled rows, one more filled row there (empty rows between).
QByteArray reportSheet(int rows, bool endOfTest = true, int lastRow = 0) {
    QString body;
    for (int r = 1; r <= rows; ++r) {
        // With 200 rows the end text stands in row 198. Without it that row gets an ordinary item
        // text, so both kinds of sheet have the same number of filled rows.
        const QString text = r == rows - 2 && endOfTest ? QStringLiteral("Конец теста") : QStringLiteral("Пункт %1").arg(r);
        // The first arg fills %1 with the text, the second fills both places of %2, so the stored
        // value and the shown text of the number agree.
        body += QStringLiteral("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                               "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"%2\">"
                               "<text:p>%2</text:p></table:table-cell></table:table-row>")
                    .arg(text)
                    .arg(r);
    }
    // The gap is one repeated empty row, not a million elements: 200 rows and lastRow 1048576 give
    // 1048375 repeats, and the filled row after them is number 1048576. The default of 0 adds
    // nothing.
    if (lastRow > rows) {
        body += QStringLiteral("<table:table-row table:number-rows-repeated=\"%1\"><table:table-cell/></table:table-row>"
                               "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>последняя"
                               "</text:p></table:table-cell></table:table-row>")
                    .arg(lastRow - rows - 1);
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
               "<table:table table:name=\"Отчет\">%1</table:table></office:spreadsheet></office:body>"
               "</office:document>\n")
        .arg(body)
        .toUtf8();
}

// Takes the vector by value, so sorting leaves the caller's samples in run order. It must not be
// empty; 20 samples give index 10, 5 give index 2.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A failing action is announced on stderr and its time is still returned, so a failed run shows
// there and not in the exit status.
double timeMs(const std::function<bool()>& action) {
    const auto start = Clock::now();
    if (!action()) std::fprintf(stderr, "run failed\n");
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Looked up before anything else, since the reports themselves are made by converting a sheet
    // with this program.
    const Result<QString> office = locateSpreadsheetProgram();
    if (!office) {
        std::fprintf(stderr, "%s\n", qPrintable(office.error()));
        return 1;
    }
    QTemporaryDir dir;
    const QString fods = dir.filePath(QStringLiteral("report.fods"));
    QFile f(fods);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(reportSheet(200));
    // Closed before the conversion, so that the other process finds the whole sheet on disk and
    // not a part still in the buffer.
    f.close();

    PrintingDialogs dialogs;
    tuner::SeriesValues values{};
    // The cast keeps the low eight bits, so a product above 255 wraps: 259 would become 3.
    for (int i = 0; i < tuner::kSeriesValueCount; ++i) values[i] = static_cast<std::uint8_t>(i * 7);

    struct Format {
        const char* suffix;
        // The conversion target as LibreOffice spells it, an extension with an optional filter
        // name after the colon; suffix is only printed.
        const char* target;
        // Lower for xls, where each write starts LibreOffice twice.
        int runs;
    };
    for (const Format& format : {Format{"xlsx", "xlsx", 20}, Format{"xls", "xls:MS Excel 97", 5}}) {
        const Result<QString> made =
            convertWorkbook(*office, fods, QString::fromLatin1(format.target), dir.path());
        if (!made) {
            std::fprintf(stderr, "%s\n", qPrintable(made.error()));
            return 1;
        }
        // A new session for each format, so nothing kept from the xlsx report reaches the xls
        // figures.
        tuner::ReportSession session(dialogs, *office);
        std::vector<double> opens, writes;
        for (int run = 0; run < format.runs; ++run) {
            // The open has to come before the write: writeSeries is given no path and relies on
            // the report the session has open.
            opens.push_back(timeMs([&] { return session.openReport(*made); }));
            // A different first value in each run, so no write merely repeats what the report
            // already holds.
            values[0] = static_cast<std::uint8_t>(run);
            writes.push_back(timeMs([&] { return session.writeSeries(values); }));
        }
        std::printf("report open %s: %.1f ms (median of %d)\n", format.suffix, median(opens), format.runs);
        std::printf("report write %s: %.1f ms (median of %d, min %.1f, max %.1f)\n", format.suffix, median(writes),
                    format.runs, *std::min_element(writes.begin(), writes.end()),
                    *std::max_element(writes.begin(), writes.end()));
    }

    // A report without "Конец теста": the search looks only at the rows the
    // sheet holds, so a sheet reaching the last row of the grid is refused as
    // fast as a small one.
    struct Sheet {
        const char* name;
        int lastRow;
    };
    std::vector<double> refusals;
    for (const Sheet& sheet : {Sheet{"small", 0}, Sheet{"reaching row 1048576", 1048576}}) {
        // lastRow also keeps the names apart, no-end-0 and no-end-1048576, so the second sheet
        // does not overwrite the first.
        const QString path = dir.filePath(QStringLiteral("no-end-%1.fods").arg(sheet.lastRow));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return 1;
        out.write(reportSheet(200, false, sheet.lastRow));
        out.close();
        const Result<QString> made = convertWorkbook(*office, path, QStringLiteral("xlsx"), dir.path());
        if (!made) return 1;
        std::vector<double> runs;
        // Here the refusal is the success: the action negates ok(), so a write that went through
        // would be announced as a failed run. The file function is called directly, without a
        // session or its dialogs.
        for (int run = 0; run < 20; ++run)
            runs.push_back(timeMs([&] { return !tuner::writeSeriesToReportFile(*made, values).ok(); }));
        // The order of the sheets matters: index 0 is the small one and index 1 the large one in
        // the ratio below.
        refusals.push_back(median(runs));
        std::printf("report refused without \"Конец теста\", %s sheet: %.1f ms (median of 20)\n", sheet.name,
                    refusals.back());
    }
    // Near 1 when the refusal does not depend on where the last row lies; 12 ms against 10 ms
    // would print 1.20.
    std::printf("ratio of the two refusals: %.2f\n", refusals[1] / refusals[0]);
    return 0;
}
