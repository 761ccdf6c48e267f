// "Запись" and "Обновить" against real report workbooks made by LibreOffice, in
// both formats: the series lands below "Конец теста", the rest of the workbook
// stays as it was, and a report without the marker is left alone.

#include "support/recording_dialogs.h"
#include "support/test_env.h"
#include "tuner/report/report_session.h"
#include "tuner/report/workbook_recalc.h"
#include "tuner/report/xlsx_workbook.h"
#include "tuner/report_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tuner;
using namespace report_test;

namespace {

const QString kReportSheet = QStringLiteral("Отчет");

// The three fixed values replace the computed ones so that the first cell starts with K005120255,
// leading zeros included. The rest follow the formula: v[3] = 134, v[7] = 298 - 256 = 42.
SeriesValues sampleValues() {
    SeriesValues v{};
    for (int i = 0; i < kSeriesValueCount; ++i) v[i] = static_cast<std::uint8_t>((i * 41 + 11) % 256);
    v[0] = 5;
    v[1] = 120;
    v[2] = 255;
    return v;
}

// Prints column 1 rows 20..23 of the active sheet, the formula of C1 and the
// look of A1 and A21, read by openpyxl.
const char* kInspectScript =
    "import sys, openpyxl\n"
    "wb = openpyxl.load_workbook(sys.argv[1])\n"
    "ws = wb.active\n"
    "print(ws.title)\n"
    "for r in range(20, 24):\n"
    "    c = ws.cell(row=r, column=1)\n"
    "    print(c.data_type, c.value if c.value is not None else '')\n"
    "print(ws['C1'].value)\n"
    "print(ws['A1'].font.b, ws['A1'].fill.fgColor.rgb)\n"
    "print(ws['A21'].font.i)\n";

// The parameter is the file suffix. Making reports with LibreOffice is slow, so they are made once
// for the suite, and each test works on its own copy in work_. That copy may be rewritten freely
// without affecting another test.
class ReportWorkbookTest : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        // Leaves templates_ null and the map empty. SetUp skips the tests under the same
        // condition, so nobody looks for the missing reports.
        if (officeProgram().isEmpty()) return;
        templates_ = new QTemporaryDir;
        for (const char* suffix : {"xlsx", "xls"}) {
            for (bool marker : {true, false}) {
                // Each combination of suffix and marker gets its own folder, so the four reports
                // cannot overwrite one another.
                const QString folder = templates_->filePath(QStringLiteral("%1-%2").arg(suffix).arg(marker));
                QDir().mkpath(folder);
                // A failed conversion leaves an empty path here; it is reported later by the test
                // that asks for this report.
                paths_[{QString::fromLatin1(suffix), marker}] =
                    makeReport(folder, QString::fromLatin1(suffix), marker);
            }
        }
    }
    static void TearDownTestSuite() {
        // Deleting the object removes its folder with the reports in it. When the setup returned
        // early the pointer is null, and deleting that does nothing.
        delete templates_;
        templates_ = nullptr;
    }

    void SetUp() override {
        // A skip in SetUp keeps the test body from running at all, so the bodies can rely on both
        // programs being there.
        if (officeProgram().isEmpty()) GTEST_SKIP() << kNoOfficeHint;
        if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
        suffix_ = QString::fromLatin1(GetParam());
    }

    // A fresh copy of the fixture report.
    QString report(bool withEndOfTest) {
        const QString source = paths_[{suffix_, withEndOfTest}];
        EXPECT_FALSE(source.isEmpty()) << "LibreOffice did not make the fixture report";
        const QString copy = work_.filePath(QStringLiteral("протокол.") + suffix_);
        // QFile::copy does not overwrite an existing file, so a second call within one test would
        // fail without this.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(source, copy));
        return copy;
    }

    // The active sheet of a .xlsx as openpyxl sees it (a .xls converted first).
    QStringList inspect(const QString& path) {
        QString xlsx = path;
        if (suffix_ == u"xls")
            xlsx = convertWith(path, QStringLiteral("xlsx"), work_.filePath(QStringLiteral("view")));
        QString error;
        const QByteArray out = runPython(QString::fromLatin1(kInspectScript), {xlsx}, &error);
        EXPECT_FALSE(out.isNull()) << error.toStdString();
        // The script prints eight lines: the title, rows 20 to 23, the formula and two lines of
        // styles. They become items 0 to 7, and the final newline adds an empty ninth.
        return QString::fromUtf8(out).split(u'\n');
    }

    ScopedConfigFolder config_;
    QTemporaryDir work_;
    QString suffix_;
    static inline QTemporaryDir* templates_ = nullptr;
    // Keyed by suffix and by whether the report contains "Конец теста".
    static inline std::map<std::pair<QString, bool>, QString> paths_;
};

}  // namespace

TEST_P(ReportWorkbookTest, WritesTheSeriesBelowEndOfTestAndKeepsTheRest) {
    const QString path = report(true);
    // The contents are captured before the session touches the file, since it is rewritten in
    // place. All sheets are taken, so a change in the one that is not active would show as well.
    const auto before = sheetsAsCsv(path, work_.path());
    ASSERT_EQ(before.size(), 2u);
    const auto zipBefore = zipEntries(path);

    RecordingDialogs dialogs;
    ReportSession session(dialogs);
    ASSERT_TRUE(session.openReport(path)) << dialogs.lastMessage().toStdString();
    const SeriesValues values = sampleValues();
    ASSERT_TRUE(session.writeSeries(values)) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());

    const auto [first, second] = seriesReportCells(values);
    ASSERT_TRUE(first.startsWith(QStringLiteral("K005120255")));
    // Exported again from the file on disk, so the check covers what was really saved and not what
    // the session holds in memory.
    const auto after = sheetsAsCsv(path, work_.path());
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [sheet, rows] : before) {
        const QStringList& now = after.at(sheet);
        // Equal row counts show that the two cells were overwritten in place; inserted rows would
        // push the signature line down.
        ASSERT_EQ(now.size(), rows.size()) << sheet.toStdString();
        for (int r = 0; r < rows.size(); ++r) {
            // The list counts from 0 and the sheet from 1.
            const int row = r + 1;
            if (sheet == kReportSheet && (row == kEndOfTestRow + 1 || row == kEndOfTestRow + 2)) {
                // Column 1 replaced, the other columns as they were.
                const QString expected = row == kEndOfTestRow + 1 ? first : second;
                // The first comma ends column 1. The series text has none, so field 0 is the
                // complete cell, and the rest of the line can be compared separately.
                EXPECT_EQ(now[r].section(u',', 0, 0), expected) << "row " << row;
                EXPECT_EQ(now[r].section(u',', 1), rows[r].section(u',', 1)) << "row " << row;
            } else {
                EXPECT_EQ(now[r], rows[r]) << sheet.toStdString() << " row " << row;
            }
        }
    }

    // Text cells, formula and styles still there.
    const QStringList seen = inspect(path);
    ASSERT_GE(seen.size(), 8);
    EXPECT_EQ(seen[0], kReportSheet);
    // Each of these lines is the cell's type and its value; "s" means text. The series must be
    // stored as text, because a number could not keep the K or 51 exact digits.
    EXPECT_EQ(seen[1], QStringLiteral("s Конец теста"));
    EXPECT_EQ(seen[2], QStringLiteral("s ") + first);
    EXPECT_EQ(seen[3], QStringLiteral("s ") + second);
    EXPECT_EQ(seen[4], QStringLiteral("s Подпись"));
    // The CSV export shows results only, so the formula has to be looked up here to prove that it
    // was not replaced by its value.
    EXPECT_EQ(seen[5], QStringLiteral("=B1*2"));
    EXPECT_EQ(seen[6], QStringLiteral("True FFFFFF00"));
    EXPECT_EQ(seen[7], QStringLiteral("True")) << "the style of the overwritten cell";

    // A .xls is not a zip archive and is converted on the way in and out, so comparing bytes makes
    // sense for .xlsx alone.
    if (suffix_ == u"xlsx") {
        // Only the active sheet's part is rewritten; styles, shared strings and the other sheet are
        // byte-identical.
        const auto opened = XlsxWorkbook::open(path);
        ASSERT_TRUE(opened) << opened.error().toStdString();
        const auto& book = *opened;
        const auto zipAfter = zipEntries(path);
        // An equal count together with the lookup of each old name below means that no part was
        // added, lost or renamed.
        ASSERT_EQ(zipAfter.size(), zipBefore.size());
        int changed = 0;
        for (const auto& [name, bytes] : zipBefore) {
            ASSERT_TRUE(zipAfter.count(name)) << name.toStdString();
            // The name of this part is asked from the workbook and not written out, as it depends
            // on how the file was made. Its content was checked above through the cells.
            if (name == book->sheetPart()) continue;
            if (name == u"xl/workbook.xml") {
                // The one change there: recalculate every formula on the next load.
                const auto recalculated = withFullCalcOnLoad(bytes);
                // The expected bytes come from applying the same change to the old part, so any
                // further difference in the file fails, not just a missing attribute.
                EXPECT_EQ(zipAfter.at(name), recalculated ? *recalculated : QByteArray());
                EXPECT_TRUE(zipAfter.at(name).contains("fullCalcOnLoad=\"1\""));
                continue;
            }
            EXPECT_EQ(zipAfter.at(name), bytes) << name.toStdString();
            changed += zipAfter.at(name) != bytes;
        }
        // These two checks make sure the comparison above was not empty: both parts exist, so both
        // were compared.
        EXPECT_TRUE(zipBefore.count(QStringLiteral("xl/styles.xml")));
        EXPECT_TRUE(zipBefore.count(QStringLiteral("xl/sharedStrings.xml")));
        EXPECT_EQ(changed, 0);
    }
}

TEST_P(ReportWorkbookTest, SecondWriteWorksAndUpdateRestoresTheWrittenValues) {
    const QString path = report(true);
    RecordingDialogs dialogs;
    ReportSession session(dialogs);
    ASSERT_TRUE(session.openReport(path)) << dialogs.lastMessage().toStdString();
    SeriesValues values = sampleValues();
    ASSERT_TRUE(session.writeSeries(values)) << dialogs.lastMessage().toStdString();
    // Index 33 is the last value of the second cell and 16 the last of the first, so both cells
    // must change. The values were 84 and 155 after the first write.
    values[33] = 1;
    values[16] = 200;
    // The same session writes again without reopening, so it has to find the marker in the file it
    // has just saved and overwrite its own earlier cells.
    ASSERT_TRUE(session.writeSeries(values)) << dialogs.lastMessage().toStdString();

    const QStringList rows = sheetsAsCsv(path, work_.path()).at(kReportSheet);
    ASSERT_GT(rows.size(), kEndOfTestRow + 2);
    // Index kEndOfTestRow is the row after the marker, because the list counts from 0.
    const QString cell1 = rows[kEndOfTestRow].section(u',', 0, 0);
    const QString cell2 = rows[kEndOfTestRow + 1].section(u',', 0, 0);
    ASSERT_TRUE(cell1.startsWith(u'K') && cell2.startsWith(u'K'));
    // The signature is still three rows below the marker, so the second write did not add another
    // pair of cells.
    EXPECT_EQ(rows[kEndOfTestRow + 2].section(u',', 0, 0), QStringLiteral("Подпись"));

    SeriesValues restored{};
    // The way back for the user: the two cells without their K, joined in order, are taken as the
    // series. The result must equal the second set of values, not the first.
    ASSERT_TRUE(session.takeSeries(cell1.mid(1) + cell2.mid(1), restored))
        << dialogs.lastMessage().toStdString();
    EXPECT_EQ(restored, values);
}

TEST_P(ReportWorkbookTest, ReportWithoutEndOfTestIsRefusedAndUnchanged) {
    const QString path = report(false);
    const QByteArray before = fileBytes(path);
    RecordingDialogs dialogs;
    ReportSession session(dialogs);
    // Opening succeeds without the marker; its absence is found when the series is to be written.
    ASSERT_TRUE(session.openReport(path)) << dialogs.lastMessage().toStdString();
    EXPECT_FALSE(session.writeSeries(sampleValues()));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("«Конец теста»")));
    EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("не изменен")));
    // Compared byte by byte, so even a rewrite with the same contents would be noticed. For .xls
    // this also rules out a needless conversion back.
    EXPECT_EQ(fileBytes(path), before);
}

// The suffix becomes the last part of the test's name, so a failure shows the format it belongs
// to.
INSTANTIATE_TEST_SUITE_P(Formats, ReportWorkbookTest, ::testing::Values("xlsx", "xls"),
                         [](const auto& info) { return std::string(info.param); });
