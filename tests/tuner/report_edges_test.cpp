// The report at its edges: a hostile file named .xls never reaches the
// spreadsheet program (a flat sheet that unfolds to a million rows, a zip bomb,
// HTML), a compound file without a workbook stream neither; a zip with two
// entries of one name is damaged; a killed save leaves no work copy behind for
// good; a file name with "%2" in it is shown as it is.

#include "common/zip_package.h"
#include "support/child_run.h"
#include "tuner/report/legacy_workbook.h"
#include "tuner/report/report_file.h"
#include "tuner/report/report_limits.h"
#include "tuner/report_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>
#include <csignal>

using namespace tuner;
using namespace report_test;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// 803 bytes of flat OpenDocument whose one row fills the whole grid.
QByteArray repeatedRowSheet() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
           "<office:body><office:spreadsheet><table:table table:name=\"Отчет\">"
           "<table:table-row table:number-rows-repeated=\"1048576\">"
           "<table:table-cell table:number-columns-repeated=\"16384\" office:value-type=\"string\">"
           "<text:p>Конец теста</text:p></table:table-cell></table:table-row>"
           "</table:table></office:spreadsheet></office:body></office:document>\n";
}

const char* kBombScript = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('content.xml', b' ' * (512 << 20))
    z.writestr('mimetype', b'application/vnd.oasis.opendocument.spreadsheet')
)PY";

struct Hostile {
    const char* name;
    void (*make)(const QString& path);
};

const Hostile kHostileXls[] = {
    {"RepeatedRowSheet", [](const QString& path) { writeFile(path, repeatedRowSheet()); }},
    {"ZipBomb",
     [](const QString& path) {
         QString error;
         ASSERT_FALSE(runPython(QString::fromUtf8(kBombScript), {path}, &error).isNull())
             << error.toStdString();
     }},
    {"Html",
     [](const QString& path) {
         QByteArray rows;
         for (int i = 0; i < 2000; ++i) rows += "<tr><td>Конец теста</td><td>=1+1</td></tr>";
         writeFile(path, "<html><body><table>" + rows + "</table></body></html>");
     }},
};

class HostileXls : public ::testing::TestWithParam<Hostile> {};

// Measured in a child of its own: its peak, and that of anything it started.
TEST_P(HostileXls, IsRefusedBeforeTheSpreadsheetProgramSeesIt) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.xls"));
    GetParam().make(path);
    if (HasFatalFailure()) return;
    const QByteArray before = fileBytes(path);
    const QString program = officeProgram().isEmpty() ? QStringLiteral("/bin/false") : officeProgram();
    QElapsedTimer clock;
    clock.start();
    const ChildRun run = runInChild([&] {
        ::alarm(120);  // a guard only: a refusal takes milliseconds
        const Result<> checked = checkReportFile(path, program);
        if (checked) return 1;
        std::fprintf(stderr, "%s\n", checked.error().toUtf8().constData());
        return checked.error().contains(QStringLiteral("файл не является книгой Excel (.xls)")) ? 0 : 2;
    });
    EXPECT_EQ(run.status, 0) << "1: opened, 2: another message, -1: killed";
    EXPECT_LT(run.peakMemoryKb, 500 * 1024);
    EXPECT_EQ(fileBytes(path), before);
    RecordProperty("peak_kb", static_cast<int>(run.peakMemoryKb));
    RecordProperty("elapsed_ms", static_cast<int>(clock.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileXls, ::testing::ValuesIn(kHostileXls),
                         [](const auto& info) { return std::string(info.param.name); });

// A real .xls passes; the same file with its workbook stream renamed does not.
TEST(LegacyWorkbook, OnlyACompoundFileWithAWorkbookStreamPasses) {
    if (officeProgram().isEmpty()) GTEST_SKIP() << kNoOfficeHint;
    QTemporaryDir dir;
    const QString xls = makeReport(dir.path(), QStringLiteral("xls"), true);
    ASSERT_FALSE(xls.isEmpty());
    const QByteArray real = fileBytes(xls);
    EXPECT_TRUE(isLegacyWorkbook(real));
    const QByteArray name = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    ASSERT_GE(real.indexOf(name), 0);
    QByteArray renamed = real;
    renamed.replace(name, QByteArray("X\0o\0r\0k\0b\0o\0o\0k\0", 16));
    EXPECT_FALSE(isLegacyWorkbook(renamed));
    EXPECT_FALSE(isLegacyWorkbook(real.left(511)));
    QByteArray looping = real;
    looping.replace(0x30, 4, QByteArray("\xff\xff\xff\xfa", 4));  // the directory in a sector past the end
    EXPECT_FALSE(isLegacyWorkbook(looping));
}

// Python's zipfile writes a second entry of the same name when asked to.
const char* kTwinScript = R"PY(
import sys, zipfile, warnings
warnings.simplefilter('ignore')
with zipfile.ZipFile(sys.argv[1], 'a') as z:
    z.writestr(sys.argv[2], b'<worksheet/>')
)PY";

TEST(ReportZipTwins, TwoEntriesOfOneNameAreADamagedReport) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    struct Case {
        const char* twin;
    };
    for (const Case c : {Case{"xl/worksheets/sheet1.xml"}, Case{"XL/Workbook.xml"}}) {
        SCOPED_TRACE(c.twin);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("отчет.xlsx"));
        ASSERT_TRUE(makeSheetXlsx(path, textRow(1, QStringLiteral("Конец теста"))));
        ASSERT_TRUE(checkReportFile(path).ok());
        QString error;
        ASSERT_FALSE(
            runPython(QString::fromUtf8(kTwinScript), {path, QString::fromLatin1(c.twin)}, &error).isNull())
            << error.toStdString();
        const Result<> checked = checkReportFile(path);
        ASSERT_FALSE(checked);
        EXPECT_TRUE(checked.error().startsWith(QString::fromUtf8(kDamagedReportText)))
            << checked.error().toStdString();
        EXPECT_TRUE(checked.error().contains(QStringLiteral("дважды"))) << checked.error().toStdString();
    }
}

// A save killed while it works on the package leaves nothing in $TMPDIR:
// the package is worked on in memory.
TEST(ReportWorkCopy, AKilledSaveLeavesNoFolder) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.xlsx"));
    ASSERT_TRUE(makeSheetXlsx(path, textRow(1, QStringLiteral("Конец теста"))));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    const QByteArray bytes = fileBytes(path);
    const ChildRun killed = runInChild([&] {
        const auto package = ZipPackage::fromBytes(bytes, reportZipReading());
        if (package) ::raise(SIGKILL);
        return 1;
    });
    EXPECT_EQ(killed.status, -1);
    EXPECT_EQ(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
}

TEST(ReportMessages, AFileNameWithPercentSignsIsShownAsItIs) {
    EXPECT_EQ(seriesWrittenText(QStringLiteral("/отчеты/45%2 %1.xlsx"), 5),
              QStringLiteral("Числовой ряд записан в отчет «45%2 %1.xlsx»: строки 5 и 6."));
}

}  // namespace
