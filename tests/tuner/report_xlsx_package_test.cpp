// A .xlsx as Excel writes it, built here by Python's zipfile: the active sheet
// is the second one, the cell below "Конец теста" held a formula listed in the
// calculation chain. The chain must go (Excel rebuilds it) and nothing else.

#include "support/test_env.h"
#include "tuner/report/series_report_write.h"
#include "tuner/report/workbook_recalc.h"
#include "tuner/report/xlsx_workbook.h"
#include "tuner/report_fixture.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace tuner;
using namespace report_test;

namespace {

// Builds a small two-sheet .xlsx with Python, opens it through XlsxWorkbook, writes a series into
// it, then compares the package before and after. The raw zip entries show which parts changed,
// and openpyxl shows what another reader finds in the cells. The order matters: the first snapshot
// is taken before the workbook is opened, the second after close(). Both sheets hold the marker
// text through the same shared string, so a write that lands in the wrong sheet shows up in the
// row number and in the cell dump.
const char* kBuildScript = R"PY(
import sys, zipfile
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
def sheet(rows):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="%s" xmlns:r="%s">'
            '<dimension ref="A1:B3"/><sheetData>%s</sheetData></worksheet>' % (main, rel, rows))
parts = {
 '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
   '<Default Extension="xml" ContentType="application/xml"/>'
   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
   '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
   '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
   '<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>'
   '</Types>',
 '_rels/.rels': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel,
 'xl/workbook.xml': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="%s" xmlns:r="%s">'
   '<bookViews><workbookView activeTab="1"/></bookViews><sheets><sheet name="Титул" sheetId="1" r:id="rId1"/>'
   '<sheet name="Отчет" sheetId="2" r:id="rId2"/></sheets></workbook>' % (main, rel),
 'xl/_rels/workbook.xml.rels': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
   '<Relationship Id="rId2" Type="%s/worksheet" Target="/xl/worksheets/sheet2.xml"/>'
   '<Relationship Id="rId3" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
   '<Relationship Id="rId4" Type="%s/calcChain" Target="calcChain.xml"/></Relationships>' % (rel, rel, rel, rel),
 'xl/sharedStrings.xml': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="%s" count="1" uniqueCount="1">'
   '<si><t>Конец теста</t></si></sst>' % main,
 'xl/worksheets/sheet1.xml': sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'),
 'xl/worksheets/sheet2.xml': sheet('<row r="2"><c r="A2" t="s"><v>0</v></c></row>'
   '<row r="3"><c r="A3"><f>B3*2</f><v>8</v></c><c r="B3"><v>4</v></c></row>'),
 'xl/calcChain.xml': '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<calcChain xmlns="%s"><c r="A3" i="2"/></calcChain>' % main,
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text.encode('utf-8'))
)PY";

// Prints the active title, then one line per sheet with rows 1 to 4 of columns A and B, row by
// row: A1, B1, A2 and so on. An empty cell prints as None. The workbook is loaded with its
// formulas, so a formula left in A3 would print as its text and not as the cached 8.
const char* kCheckScript = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(wb.active.title)
for name in ('Титул', 'Отчет'):
    ws = wb[name]
    print(name, '|'.join(str(ws.cell(row=r, column=c).value) for r in range(1, 5) for c in (1, 2)))
)PY";

}  // namespace

TEST(ReportXlsxPackage, WritesIntoTheActiveSheetAndDropsTheStaleCalculationChain) {
    if (!pythonWithOpenpyxl()) GTEST_SKIP() << kNoPythonHint;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("excel.xlsx"));
    QString error;
    // The script prints nothing, so a good run gives an empty result; only a null one means that
    // it failed.
    ASSERT_FALSE(runPython(QString::fromUtf8(kBuildScript), {path}, &error).isNull()) << error.toStdString();
    const auto before = zipEntries(path);

    auto opened = XlsxWorkbook::open(path);
    ASSERT_TRUE(opened) << opened.error().toStdString();
    XlsxWorkbook& book = **opened;
    // activeTab counts from zero, so 1 is the second sheet, whose rId2 has the absolute target
    // "/xl/worksheets/sheet2.xml". The first sheet's target is relative to xl/. The part name must
    // come out without the leading slash to match the zip entry.
    EXPECT_EQ(book.sheetPart(), QStringLiteral("xl/worksheets/sheet2.xml"));
    EXPECT_EQ(book.lastUsedRow(), 3);
    SeriesValues values{};
    values.fill(9);
    const SeriesWrite written = writeSeriesIntoReport(book, values);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    // Row 2 is where A2 refers to shared string 0. A 1 here would mean the title sheet was
    // searched, as it has the same text in A1.
    EXPECT_EQ(written.endOfTestRow, 2);
    book.close();

    const auto after = zipEntries(path);
    // The chain is named in three places: the part, its content type and its relationship. One
    // left behind would refer to a part that is gone.
    EXPECT_FALSE(after.count(QStringLiteral("xl/calcChain.xml")));
    EXPECT_FALSE(after.at(QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    EXPECT_FALSE(after.at(QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    EXPECT_TRUE(after.at(QStringLiteral("xl/_rels/workbook.xml.rels")).contains("sharedStrings.xml"));
    // An unchanged string table also means that the new cell text is not stored there, so the
    // written cells must carry it themselves.
    for (const char* same : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "_rels/.rels"})
        EXPECT_EQ(after.at(QString::fromLatin1(same)), before.at(QString::fromLatin1(same))) << same;
    // The workbook part only asks for a full recalculation on the next load.
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    const auto recalculated = withFullCalcOnLoad(before.at(workbookPart));
    // If the helper returns nothing, the expected value is empty and the comparison fails, since
    // the workbook part has content.
    EXPECT_EQ(after.at(workbookPart), recalculated ? *recalculated : QByteArray());
    // The comparison above leans on the project's own helper; this reads the flag back with an
    // independent library.
    EXPECT_EQ(
        runPython(QStringLiteral("import sys, openpyxl\n"
                                 "print(openpyxl.load_workbook(sys.argv[1]).calculation.fullCalcOnLoad)"),
                  {path})
            .trimmed(),
        QByteArray("True"));

    // 51 zeros are 17 groups of three, and each "000" becomes "009": the value 9 padded to three
    // digits, 17 times after the K.
    const QString k =
        QStringLiteral("K") + QString(51, u'0').replace(QStringLiteral("000"), QStringLiteral("009"));
    const QStringList seen =
        QString::fromUtf8(runPython(QString::fromUtf8(kCheckScript), {path}, &error)).split(u'\n');
    ASSERT_GE(seen.size(), 3) << error.toStdString();
    EXPECT_EQ(seen[0], QStringLiteral("Отчет"));
    EXPECT_EQ(seen[1], QStringLiteral("Титул Конец теста|None|None|None|None|None|None|None"));
    // By cell: A1 and B1 empty, A2 the marker, B2 empty, A3 the series in place of the formula, B3
    // still 4, A4 the series again, B4 empty.
    EXPECT_EQ(seen[2], QStringLiteral("Отчет None|None|Конец теста|None|%1|4|%1|None").arg(k));
}
