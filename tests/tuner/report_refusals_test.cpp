// Reports "Запись" must refuse, each with its own message and the file left
// as it was: sheets with rows or columns past the grid or out of order, the
// series that would fall past the last row, formulas that other cells depend
// on, a report open in LibreOffice, a file that is no workbook. And a report
// in a folder the user may not write to is still written.

#include "common/zip_package.h"
#include "support/child_run.h"
#include "support/recording_dialogs.h"
#include "tuner/report/report_file.h"
#include "tuner/report/report_limits.h"
#include "tuner/report/report_session.h"
#include "tuner/report/report_workbook.h"
#include "tuner/report/xlsx_workbook.h"
#include "tuner/report_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace tuner;
using namespace report_test;

namespace {

// The text the writer looks for. The series goes into the two rows below it: a marker in row 1
// means rows 2 and 3.
const QString kMarker = QStringLiteral("Конец теста");

SeriesValues sampleValues() {
    SeriesValues v{};
    // Gives 3, 10, 17 and so on, so neighbours differ and a shifted or swapped value shows when
    // the series is read back. The cast keeps the low byte, which would matter from index 37 on,
    // where 262 becomes 6.
    for (int i = 0; i < kSeriesValueCount; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

// A sheet and the outcome expected for it. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores. The damaged flag is looked at only when
// refusal is set.
struct SheetCase {
    const char* name;
    QByteArray sheetData;
    const char* refusal;  // a fragment of the message; nullptr: written
    bool damaged;         // the message is the damaged-report one
};

// The series would go to A2 and A3. A2 is the master that holds the expression for A2:A4, so
// writing over it would take the formula from A4 as well, which lies outside the two rows. The
// stored results are column B doubled: 2, 4, 6.
QByteArray sharedFormulaRows() {
    return textRow(1, kMarker) +
           "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" ref=\"A2:A4\" si=\"0\">B2*2</f><v>2</v></c><c "
           "r=\"B2\"><v>1</v></c></row>"
           "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/><v>4</v></c><c r=\"B3\"><v>2</v></c></row>"
           "<row r=\"4\"><c r=\"A4\"><f t=\"shared\" si=\"0\"/><v>6</v></c><c r=\"B4\"><v>3</v></c></row>";
}

// One formula covers A2:A3 and is stored in A2 alone; A3 has just its value 4. Both cells lie
// where the series would go.
QByteArray arrayFormulaRows() {
    return textRow(1, kMarker) +
           "<row r=\"2\"><c r=\"A2\"><f t=\"array\" ref=\"A2:A3\">B2:B3*2</f><v>2</v></c><c "
           "r=\"B2\"><v>1</v></c></row>"
           "<row r=\"3\"><c r=\"A3\"><v>4</v></c><c r=\"B3\"><v>2</v></c></row>";
}

// In the first case 2147483647 is the largest 32-bit int, and the row after it has no number, so
// counting on from the row before would overflow. The last case has a valid last row but no
// marker, so the message must name the missing marker and not the lack of room.
std::vector<SheetCase> sheetCases() {
    // The grid ends at row 1048576 and column XFD. A marker in 1048574 leaves 1048575 and 1048576
    // for the series and is written; in 1048575 it leaves one row, in 1048576 none. Those two are
    // refused for lack of room and are not damage, while a row number past the grid is.
    return {
        {"RowNumberPastInt", textRow(1, kMarker) + "<row r=\"2147483647\"/><row/>", "вне листа", true},
        {"RowPastTheGrid", textRow(1, kMarker) + "<row r=\"1048577\"/>", "вне листа", true},
        {"ColumnOfSevenLetters", textRow(1, kMarker) + "<row r=\"2\"><c r=\"AAAAAAA2\"><v>1</v></c></row>",
         "вне листа", true},
        {"TwoRowsOfOneNumber", textRow(2, QStringLiteral("прежнее")) + textRow(2, kMarker), "записана после",
         true},
        {"DescendingRows", textRow(5, QStringLiteral("прежнее")) + textRow(3, kMarker), "записана после",
         true},
        {"EndOfTestInTheLastRow", textRow(1048576, kMarker), "кончается строкой 1048576", false},
        {"EndOfTestInTheRowBeforeLast", textRow(1048575, kMarker), "кончается строкой 1048576", false},
        {"EndOfTestThreeRowsFromTheEnd", textRow(1048574, kMarker), nullptr, false},
        {"EndOfTestFarDownAlone", textRow(2000000, kMarker), "вне листа", true},
        {"SharedFormulaMaster", sharedFormulaRows(), "общая формула диапазона A2:A4", false},
        {"ArrayFormula", arrayFormulaRows(), "формулу массива A2:A3", false},
        {"NoEndOfTest", textRow(1048576, QStringLiteral("Конец")), "нет ячейки «Конец теста»", false},
    };
}

class ReportSheetRefusal : public ::testing::TestWithParam<SheetCase> {};

// The bytes are taken before the write and compared after a refusal, so even a rewrite that only
// packed the same content differently would fail. A sheet that is accepted is checked by reading
// the series back.
TEST_P(ReportSheetRefusal, RefusesWithAMessageOrWrites) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.xlsx"));
    ASSERT_TRUE(makeSheetXlsx(path, GetParam().sheetData));
    const QByteArray before = fileBytes(path);

    const Result<int> written = writeSeriesToReportFile(path, sampleValues());
    if (!GetParam().refusal) {
        ASSERT_TRUE(written) << written.error().toStdString();
        const Result<QString> back = readSeriesFromReportFile(path);
        ASSERT_TRUE(back) << back.error().toStdString();
        EXPECT_EQ(*back, numericSeriesText(sampleValues()));
        return;
    }
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().contains(QString::fromUtf8(GetParam().refusal)))
        << written.error().toStdString();
    // Compared both ways: a damaged sheet must get the damaged-report opening, and a sound sheet
    // that cannot take the series must not.
    EXPECT_EQ(written.error().startsWith(QString::fromUtf8(kDamagedReportText)), GetParam().damaged)
        << written.error().toStdString();
    EXPECT_EQ(fileBytes(path), before);
}

// The generator puts the case name in place of the default index, so a failure ends in
// RowPastTheGrid and not in 1.
INSTANTIATE_TEST_SUITE_P(Cases, ReportSheetRefusal, ::testing::ValuesIn(sheetCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Cells that only refer to a shared formula's master may be written over:
// the master and the rest of its range keep their formula.
TEST(ReportFormulas, MembersOfASharedFormulaMayBeReplaced) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.xlsx"));
    // A1 is the master for A1:A6 and stands above the marker, out of the way of the write. The
    // other formula cells point to it by si="0" and have no expression of their own.
    QByteArray rows =
        "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A6\" si=\"0\">B1*2</f><v>2</v></c>"
        "<c r=\"B1\"><v>1</v></c></row>";
    rows += "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>4</v></c><c r=\"B2\"><v>2</v></c></row>";
    rows += textRow(3, kMarker);
    // For r = 4 this gives B4 = 4 with the stored result 8. Rows 4 and 5 are to be written over,
    // row 6 has to survive.
    for (int r = 4; r <= 6; ++r)
        rows += QStringLiteral(
                    "<row r=\"%1\"><c r=\"A%1\"><f t=\"shared\" si=\"0\"/><v>%2</v></c><c "
                    "r=\"B%1\"><v>%1</v></c></row>")
                    .arg(r)
                    .arg(2 * r)
                    .toUtf8();
    ASSERT_TRUE(makeSheetXlsx(path, rows));
    const Result<int> written = writeSeriesToReportFile(path, sampleValues());
    ASSERT_TRUE(written) << written.error().toStdString();
    // The value returned is the first row written: marker in row 3, series from row 4.
    EXPECT_EQ(*written, 4);
    QString error;
    // openpyxl works out a member's formula from the master, so A6 reads as =B6*2 if the master is
    // intact. The first four characters of a cell are enough to tell a formula from series text.
    const QByteArray seen = runPython(
        QStringLiteral("import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print('|'.join(str(ws.cell(row=r, column=1).value)[:4] for r in range(1, 7)))\n"),
        {path}, &error);
    // K003 starts with the value at index 0. K122 fits index 17, since 17 * 7 + 3 = 122.
    EXPECT_EQ(seen.trimmed(), QByteArray("=B1*|=B2*|Коне|K003|K122|=B6*")) << error.toStdString();
}

TEST(ReportLock, AReportOpenInLibreOfficeIsLeftAlone) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.xlsx"));
    ASSERT_TRUE(makeSheetXlsx(path, textRow(1, kMarker)));
    const QByteArray before = fileBytes(path);
    // LibreOffice marks an open document with a file of this name beside it: ".~lock." before the
    // document's name and "#" after it.
    const QString lock = dir.filePath(QStringLiteral(".~lock.отчет.xlsx#"));
    QFile lockFile(lock);
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    lockFile.write(",Мастер,workshop,24.12.2026 10:00,file:///home/master/.config/libreoffice/4;");
    lockFile.close();

    RecordingDialogs dialogs;
    ReportSession session(dialogs);
    // The session and the plain write function are both tried, since either is a way to the file.
    EXPECT_FALSE(session.openReport(path));
    EXPECT_TRUE(
        dialogs.lastMessage().startsWith(QStringLiteral("Отчет открыт в другой программе: «отчет.xlsx»")))
        << dialogs.lastMessage().toStdString();
    const Result<int> written = writeSeriesToReportFile(path, sampleValues());
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().startsWith(QStringLiteral("Отчет открыт в другой программе: ")))
        << written.error().toStdString();
    EXPECT_EQ(fileBytes(path), before);

    // Nothing but the lock file changes here, and the same session then opens and writes. So the
    // lock was the cause, and the refusal left the session usable.
    ASSERT_TRUE(QFile::remove(lock));
    EXPECT_TRUE(session.openReport(path)) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(session.writeSeries(sampleValues())) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(session.lastWriteNote(),
              QStringLiteral("Числовой ряд записан в отчет «отчет.xlsx»: строки 2 и 3."));
}

// The text does contain the marker words, so the message has to name the format and not a missing
// marker.
TEST(ReportNotAWorkbook, ATextGivenAsXlsIsNamedAsNoWorkbook) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.xls"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Конец теста\nэто просто текст\n");
    file.close();
    // The refusal comes before any spreadsheet program is asked.
    const Result<> checked = checkReportFile(path, QStringLiteral("/bin/false"));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(),
              QStringLiteral("Не удалось открыть отчет «отчет.xls»: файл не является книгой Excel (.xls)"));
}

TEST(ReportLastRow, XlsHasRoomForTheSeriesOnlyAboveRow65535) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    if (officeProgram().isEmpty()) GTEST_SKIP() << kNoOfficeHint;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("отчет.xlsx"));
    // An .xls sheet ends at row 65536, so a marker in 65535 leaves one row where two are needed.
    // Row 65534 would be the last with room, and the text there is not the whole marker.
    ASSERT_TRUE(makeSheetXlsx(source, textRow(65534, QStringLiteral("Конец")) + textRow(65535, kMarker)));
    const QString path =
        convertWith(source, QStringLiteral("xls:MS Excel 97"), dir.filePath(QStringLiteral("xls")));
    ASSERT_FALSE(path.isEmpty());
    const QByteArray before = fileBytes(path);
    // The .xls is written with an office program passed in, which the .xlsx tests leave out.
    const Result<int> written = writeSeriesToReportFile(path, sampleValues(), officeProgram());
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().contains(QStringLiteral("строке 65535, а лист кончается строкой 65536")))
        << written.error().toStdString();
    EXPECT_EQ(fileBytes(path), before);
}

// A folder closed to new files: a rewrite of the workbook where it stands
// could be torn by a kill, so the save is refused and the report kept whole.
TEST(ReportReadOnlyFolder, AWritableReportInAClosedFolderIsRefusedWhole) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("отчеты"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("отчет.xlsx"));
    ASSERT_TRUE(makeSheetXlsx(path, textRow(1, kMarker)));
    const QByteArray before = fileBytes(path);
    // Root passes over permission bits, so under root the folder has to be closed to someone else:
    // 0755 gives others no write access. In an ordinary run 0555 takes it from the owner.
    const bool root = ::geteuid() == 0;
    // As root the folder is closed to the ordinary user the write runs as.
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), root ? 0755 : 0555), 0);
    // The report itself is writable to all, which leaves the folder as the one obstacle.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);

    // The outcome comes back as an exit code: 0 for a write that went through, 3 for the refusal
    // over folder rights, 1 for another refusal. The message goes to stderr.
    const ChildRun run = runInChild(
        [&] {
            const Result<int> written = writeSeriesToReportFile(path, sampleValues());
            if (written) return 0;
            std::fprintf(stderr, "%s\n", written.error().toUtf8().constData());
            return written.error().contains(QStringLiteral("нет прав на запись в папку")) ? 3 : 1;
        },
        true);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(fileBytes(path), before);
    // Hidden files are listed too, so a temporary or lock file left beside the report would fail
    // the test.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("отчет.xlsx")});
}

}  // namespace

namespace {

// A formula reading the series cell shows the new value once the report is
// opened again: the .xlsx asks for a full recalculation, the .xls is written
// with fresh results.
TEST(ReportRecalculation, FormulasOverTheSeriesCellsAreFresh) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    if (officeProgram().isEmpty()) GTEST_SKIP() << kNoOfficeHint;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("отчет.xlsx"));
    // A2 holds one character, so the stored result of LEN(A2) is 1. If the write left stored
    // results alone, that 1 would stay.
    ASSERT_TRUE(makeSheetXlsx(source, textRow(1, kMarker) +
                                          "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>-</t></is></c>"
                                          "<c r=\"B2\"><f>LEN(A2)</f><v>1</v></c></row>"));
    const QString path =
        convertWith(source, QStringLiteral("xls:MS Excel 97"), dir.filePath(QStringLiteral("xls")));
    ASSERT_FALSE(path.isEmpty());
    // The write goes to the .xls; the .xlsx is no more than its source.
    const Result<int> written = writeSeriesToReportFile(path, sampleValues(), officeProgram());
    ASSERT_TRUE(written) << written.error().toStdString();
    const auto sheets = sheetsAsCsv(path, dir.path());
    ASSERT_EQ(sheets.size(), 1u);
    const QStringList rows = sheets.begin()->second;
    ASSERT_GE(rows.size(), 2);
    // rows[1] is sheet row 2, and its last field is B2. The length 52 fits a K followed by
    // seventeen three-digit values: 1 + 17 * 3.
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral(",52"))) << rows[1].toStdString();
}

}  // namespace

namespace {

// A one-sheet report whose sheet part is the given XML.
bool makeXlsxWithSheet(const QString& path, const QByteArray& sheetXml) {
    // makeSheetXlsx puts its own UTF-8 declaration on the sheet, so a sheet with another one has
    // to be swapped in afterwards. The parts that tie the sheet to the workbook are kept.
    if (!makeSheetXlsx(path, textRow(1, kMarker))) return false;
    auto package = ZipPackage::fromBytes(fileBytes(path), reportZipReading());
    if (!package || !(*package)->replaceEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml))
        return false;
    // The package is finished in memory before the file is opened, because opening it for writing
    // empties it. A short write counts as failure.
    const auto bytes = (*package)->finish();
    QFile file(path);
    return bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size();
}

}  // namespace

// A sheet declared as UTF-7 (its "+" in an attribute decodes into half a
// character) is refused at open: once "Запись" wrote it, the saved workbook
// would no longer open.
TEST(ReportSheetEncoding, ASheetDeclaredInUtf7IsRefusedAndTheFileKept) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.xlsx"));
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-7\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\" x=\"+2D0-\"><c r=\"A1\" t=\"inlineStr\"><is><t>+BBoEPgQ9BDUERg "
        "+BEIENQRBBEIEMA-</t></is></c>"
        "</row></sheetData></worksheet>";
    ASSERT_TRUE(makeXlsxWithSheet(path, sheet));
    const QByteArray before = fileBytes(path);

    const Result<int> written = writeSeriesToReportFile(path, sampleValues());
    // The read-back in the message runs only when the assertion fails, and shows what a write that
    // went through left behind.
    ASSERT_FALSE(written) << "written; the report reads back as: "
                          << readSeriesFromReportFile(path).error().toStdString();
    EXPECT_TRUE(written.error().startsWith(QString::fromUtf8(kDamagedReportText)))
        << written.error().toStdString();
    EXPECT_TRUE(written.error().contains(QStringLiteral("кодировка UTF-7"))) << written.error().toStdString();
    EXPECT_EQ(fileBytes(path), before);
}

// The sheet a save rewrote is read back before it goes into the package: an
// edit that does not come back as written leaves the file as it was.
TEST(ReportSheetEncoding, ARewriteThatDoesNotReadBackIsNotSaved) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    // A lone surrogate has no valid UTF-8 form, so the text cannot go into the sheet at all. A
    // bare carriage return can be written, but XML parsers hand it back as a line feed, so the
    // text read differs from the text set.
    const struct {
        const char* name;
        QString text;
        const char* refusal;
    } cases[] = {
        {"half a surrogate pair", QString(QChar(0xD800)), "нельзя записать"},
        {"a carriage return the reader takes as a line feed", QStringLiteral("K001\rK002"),
         "не та, что записана"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("отчет.xlsx"));
        ASSERT_TRUE(makeSheetXlsx(path, textRow(1, kMarker) + textRow(3, QStringLiteral("прежнее"))));
        const QByteArray before = fileBytes(path);
        // The workbook class is used directly, since writeSeriesToReportFile takes series values
        // and has no way in for such texts. The refusal is expected from save, not from
        // setCellText.
        auto book = XlsxWorkbook::open(path);
        ASSERT_TRUE(book) << book.error().toStdString();
        (*book)->setCellText(2, c.text);
        const Result<> saved = (*book)->save();
        EXPECT_FALSE(saved.ok()) << c.name;
        EXPECT_TRUE(saved.error().contains(QString::fromUtf8(c.refusal)))
            << c.name << ": " << saved.error().toStdString();
        EXPECT_EQ(fileBytes(path), before) << c.name;
    }
}
