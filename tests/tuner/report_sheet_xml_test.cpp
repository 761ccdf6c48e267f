// Column 1 of a worksheet's XML: reading cell values and setting text cells
// while everything else of the sheet is carried over.

#include "tuner/report/xlsx_sheet_xml.h"

#include <gtest/gtest.h>

using namespace tuner;

namespace {

// Each row covers one situation of column 1: row 1 has a styled shared string, row 2 has no A
// cell, row 3 holds rich text with a phonetic run, row 4 is absent and A5 is a formula with a
// stored value. The parts around them (heights, other cells, merged cells, margins, header) are
// there to be found unchanged after a rewrite.
const QByteArray kSheet = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"A1:C5\"/><sheetData>"
    "<row r=\"1\" spans=\"1:3\" ht=\"20\" customHeight=\"1\"><c r=\"A1\" s=\"2\" t=\"s\"><v>0</v></c>"
    "<c r=\"B1\" s=\"4\"><v>12.5</v></c><c r=\"C1\"><f>B1*2</f><v>25</v></c></row>"
    "<row r=\"2\" spans=\"2:3\"><c r=\"B2\" t=\"b\"><v>1</v></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><r><t>Конец</t></r><r><t xml:space=\"preserve\"> "
    "теста</t></r>"
    "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></is></c></row>"
    "<row r=\"5\"><c r=\"A5\" s=\"1\"><f>C1+1</f><v>26</v></c></row>"
    "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"B3:C3\"/></mergeCells>"
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "<headerFooter><oddHeader>&amp;C&amp;\"Arial\"Отчет</oddHeader></headerFooter></worksheet>");

// Cells of type "s" hold an index into this list: 0 is the first text, 1 the second, and there is
// no third.
const QStringList kShared = {QStringLiteral("Протокол"), QStringLiteral("второй")};

// The cell markup goes in unchecked, which lets a case leave out the reference or add a second
// cell.
QByteArray oneCellSheet(const QByteArray& cell) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row "
           "r=\"1\">" +
           cell + "</row></sheetData></worksheet>";
}

// A failed read is reported here and yields an empty column, so the caller's own comparisons can
// still run without dereferencing an error.
SheetColumn1 read(const QByteArray& xml) {
    const auto column = readSheetColumn1(xml, kShared);
    EXPECT_TRUE(column) << column.error().toStdString();
    return column ? *column : SheetColumn1{};
}

}  // namespace

TEST(ReportSheetXml, ReadsColumn1OfEveryRowAndTheUsedRange) {
    const SheetColumn1 column = read(kSheet);
    // The number of the last row, not the count of rows: four are written, the last numbered 5.
    EXPECT_EQ(column.lastRow, 5);
    // Index 0 gives the shared text for row 1. In row 3 the two runs "Конец" and " теста" are
    // joined and the phonetic text is left out. Row 5 gives the stored result 26, not the formula.
    // Row 2 has no A cell and therefore no entry.
    const std::map<int, QString> expected = {
        {1, QStringLiteral("Протокол")}, {3, QStringLiteral("Конец теста")}, {5, QStringLiteral("26")}};
    EXPECT_EQ(column.texts, expected);
}

struct ValueCase {
    const char* name;
    QByteArray cell;
    QString text;
};

class ReportSheetValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ReportSheetValue, CellValueAsText) {
    // Not const, because operator[] adds a missing entry. An absent text and an empty one thus
    // both compare equal to an empty string.
    SheetColumn1 column = read(oneCellSheet(GetParam().cell));
    EXPECT_EQ(column.texts[1], GetParam().text);
}

// Numbers come out with a decimal comma (12.5 as "12,5") and booleans as words. Index 9 into two
// shared strings gives an empty text rather than an error. Without references the cells count from
// the left, so in NoReference the second cell is column B and its 2 must not replace the text of
// column 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportSheetValue,
    ::testing::Values(ValueCase{"SharedString", "<c r=\"A1\" t=\"s\"><v>1</v></c>", QStringLiteral("второй")},
                      ValueCase{"SharedOutOfRange", "<c r=\"A1\" t=\"s\"><v>9</v></c>", QString()},
                      ValueCase{"DecimalComma", "<c r=\"A1\"><v>12.5</v></c>", QStringLiteral("12,5")},
                      ValueCase{"Boolean", "<c r=\"A1\" t=\"b\"><v>0</v></c>", QStringLiteral("False")},
                      ValueCase{"FormulaText", "<c r=\"A1\" t=\"str\"><f>B1</f><v>Конец теста</v></c>",
                                QStringLiteral("Конец теста")},
                      ValueCase{"StyledEmpty", "<c r=\"A1\" s=\"3\"/>", QString()},
                      ValueCase{"NoReference", "<c t=\"inlineStr\"><is><t>первый</t></is></c><c><v>2</v></c>",
                                QStringLiteral("первый")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportSheetXml, SetsTextCellsAndCarriesTheRestOver) {
    // One edit for each way of placing a cell: row 1 replaces a value, row 2 adds a cell before
    // B2, row 4 adds a row between two others, row 5 replaces a formula and row 7 lies beyond the
    // last row. The blanks around the last text test that outer spaces survive.
    const std::map<int, QString> edits = {{1, QStringLiteral("K001")},
                                          {2, QStringLiteral("K002")},
                                          {4, QStringLiteral("K004")},
                                          {5, QStringLiteral("K005")},
                                          {7, QStringLiteral(" пробел ")}};
    const auto rewritten = rewriteSheetColumn1(kSheet, edits);
    ASSERT_TRUE(rewritten) << rewritten.error().toStdString();
    const QString xml = QString::fromUtf8(rewritten->xml);
    EXPECT_TRUE(rewritten->droppedFormula);  // A5 held C1+1

    const SheetColumn1 column = read(rewritten->xml);
    // Reading back must give the edits plus the one text that was not edited, in row 3. Row 6,
    // skipped between 5 and 7, must have no text.
    std::map<int, QString> expected = edits;
    expected[3] = QStringLiteral("Конец теста");
    EXPECT_EQ(column.texts, expected);
    EXPECT_EQ(column.lastRow, 7);

    // The replaced cells keep their style, become inline strings, lose formula and value.
    EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"A1\" s=\"2\" t=\"inlineStr\"><is><t>K001</t></is></c>")));
    // The closing row tag right after the cell shows that nothing of the old formula or its value
    // 26 trails behind.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<c r=\"A5\" s=\"1\" t=\"inlineStr\"><is><t>K005</t></is></c></row>")));
    // Spreadsheet programs may trim outer blanks of a text without this attribute.
    EXPECT_TRUE(xml.contains(QStringLiteral("<t xml:space=\"preserve\"> пробел </t>")));
    // New cell before B2, its row's spans widened; new rows in order.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<row r=\"2\" spans=\"1:3\"><c r=\"A2\" t=\"inlineStr\"><is><t>K002</t>"
                                    "</is></c><c r=\"B2\" t=\"b\"><v>1</v></c></row>")));
    // The format expects ascending rows, so the new row 4 has to be written before the existing
    // row 5 is copied, not appended at the end.
    EXPECT_LT(xml.indexOf(QStringLiteral("<row r=\"3\"")), xml.indexOf(QStringLiteral("<row r=\"4\"")));
    EXPECT_LT(xml.indexOf(QStringLiteral("<row r=\"4\"")), xml.indexOf(QStringLiteral("<row r=\"5\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<row r=\"7\"><c r=\"A7\" t=\"inlineStr\">")));
    // The used range grows from A1:C5 to row 7; its last column stays C because the edits touch
    // column A alone.
    EXPECT_TRUE(xml.contains(QStringLiteral("<dimension ref=\"A1:C7\"/>")));

    // Everything else as it was: other cells, the row's own attributes, the parts after the data.
    for (const char* kept :
         {"<row r=\"1\" spans=\"1:3\" ht=\"20\" customHeight=\"1\">",
          "<c r=\"B1\" s=\"4\"><v>12.5</v></c><c r=\"C1\"><f>B1*2</f><v>25</v></c>",
          "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh>", "<mergeCell ref=\"B3:C3\"/>",
          "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
          "footer=\"0.3\"/>",
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"",
          "standalone=\"yes\""})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(kept))) << kept;
    // Inside element text a quotation mark may stand as itself or as &quot; with the same meaning,
    // so either spelling from the writer is accepted.
    EXPECT_TRUE(xml.contains(QStringLiteral("<oddHeader>&amp;C&amp;&quot;Arial&quot;Отчет</oddHeader>")) ||
                xml.contains(QStringLiteral("<oddHeader>&amp;C&amp;\"Arial\"Отчет</oddHeader>")));
}

TEST(ReportSheetXml, KeepsThePrefixOfAPrefixedSheet) {
    // The sheet data is a self-closed, empty element, so the rewrite also has to open it up to put
    // the first row in.
    const QByteArray sheet =
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:sheetData/></x:worksheet>";
    const auto rewritten = rewriteSheetColumn1(sheet, {{2, QStringLiteral("K1")}});
    ASSERT_TRUE(rewritten) << rewritten.error().toStdString();
    // New elements need the x prefix too. Without a default namespace, an unprefixed row would
    // belong to no namespace and would not be a worksheet row.
    EXPECT_TRUE(rewritten->xml.contains(
        "<x:sheetData><x:row r=\"2\"><x:c r=\"A2\" t=\"inlineStr\"><x:is><x:t>K1</x:t></x:is></x:c></x:row>"
        "</x:sheetData>"));
    EXPECT_FALSE(rewritten->droppedFormula);
    // Written without an XML declaration, copied without one, and still readable.
    EXPECT_FALSE(rewritten->xml.contains("<?xml"));
    EXPECT_EQ(read(rewritten->xml).texts, (std::map<int, QString>{{2, QStringLiteral("K1")}}));
}

// A row may end with extension data of its own (extLst): it stays in its row,
// after the cells, and the rows that follow are still found and written.
TEST(ReportSheetXml, RowExtensionsStayInTheirRow) {
    // Row 2 has a cell and extension data, row 3 has extension data alone, and row 4 is missing.
    // The new cell therefore goes once before an existing cell and once straight before an
    // extension, and a whole row follows a row that ends in one.
    const QByteArray sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Конец теста</t></is></c></row>"
        "<row r=\"2\"><c r=\"B2\"><v>1</v></c><extLst><ext uri=\"u\"><x/></ext></extLst></row>"
        "<row r=\"3\"><extLst><ext uri=\"v\"/></extLst></row>"
        "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row>"
        "</sheetData></worksheet>";
    // Read first without edits: losing track at an extension would show here as a missing row 5.
    const SheetColumn1 before = read(sheet);
    EXPECT_EQ(before.lastRow, 5);
    EXPECT_EQ(before.texts.at(5), QStringLiteral("5"));

    const auto rewritten = rewriteSheetColumn1(
        sheet, {{2, QStringLiteral("K2")}, {3, QStringLiteral("K3")}, {4, QStringLiteral("K4")}});
    ASSERT_TRUE(rewritten) << rewritten.error().toStdString();
    const QString xml = QString::fromUtf8(rewritten->xml);
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>K2</t></is></c>"
                       "<c r=\"B2\"><v>1</v></c><extLst><ext uri=\"u\"><x/></ext></extLst></row>")))
        << xml.toStdString();
    // The start of row 4 is part of the expected text, so the new row must come after row 3 is
    // closed and not inside its extension data.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>K3</t></is></c>"
                                    "<extLst><ext uri=\"v\"/></extLst></row><row r=\"4\">")))
        << xml.toStdString();
    const SheetColumn1 after = read(rewritten->xml);
    const std::map<int, QString> expected = {{1, QStringLiteral("Конец теста")},
                                             {2, QStringLiteral("K2")},
                                             {3, QStringLiteral("K3")},
                                             {4, QStringLiteral("K4")},
                                             {5, QStringLiteral("5")}};
    EXPECT_EQ(after.texts, expected);
}

TEST(ReportSheetXml, RefusesBrokenXml) {
    // The cell is never closed, so the end tag of the row does not match and the text is not
    // well-formed XML.
    const QByteArray broken = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"></row></sheetData></worksheet>";
    const auto column = readSheetColumn1(broken, {});
    EXPECT_FALSE(column);
    EXPECT_FALSE(column.error().isEmpty());
    // The rewrite must notice the damage itself, since it is called here without relying on the
    // failed read.
    EXPECT_FALSE(rewriteSheetColumn1(broken, {{1, QStringLiteral("K")}}));
}

namespace {

// The rows are inserted as they are. Some cases below use this to close sheetData early and open
// it again, which places elements between or outside the sections.
QByteArray sheetOf(const QByteArray& rows) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

}  // namespace

// Rows and columns are read within the grid of 1 048 576 rows and 16 384
// columns, rows strictly ascending; anything else is a damaged sheet. The
// rewrite, given only sheets that read, checks the rows it places cells by.
TEST(ReportSheetXml, RowsAndColumnsOutsideTheGridOrOutOfOrderAreRefused) {
    // A case gives the rows, a part of the expected error and, in rowFault, whether the rewrite
    // must refuse too. It is false for faults in cell references or nesting, where just the
    // reading is checked. A row without a number takes the previous one plus 1, so after
    // 2147483647 the count would overflow an int, and after 1048576 it would leave the grid. A
    // cell without a reference after XFD leaves it in the same way.
    const struct {
        const char* name;
        QByteArray rows;
        const char* reason;  // nullptr: read
        bool rowFault = true;
    } cases[] = {
        {"last row and column", "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>", nullptr},
        {"rows without numbers count on", "<row/><row><c><v>1</v></c></row>", nullptr},
        {"row past int", "<row r=\"2147483647\"/><row/>", "вне листа"},
        {"row after the last", "<row r=\"1048576\"/><row/>", "вне листа"},
        {"row past the grid", "<row r=\"1048577\"/>", "вне листа"},
        {"row with letters", "<row r=\"A5\"/>", "вне листа"},
        {"row with a sign", "<row r=\"+5\"/>", "вне листа"},
        {"row zero", "<row r=\"0\"/>", "вне листа"},
        {"column of seven letters", "<row r=\"1\"><c r=\"AAAAAAA1\"><v>1</v></c></row>", "вне листа", false},
        {"a reference with other letters", "<row r=\"1\"><c r=\"UTF\u0213R1\"><v>1</v></c></row>",
         "вне листа", false},
        {"a reference without its row", "<row r=\"1\"><c r=\"A\"><v>1</v></c></row>", "вне листа", false},
        {"column past XFD", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "вне листа", false},
        {"cell after the last column", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>",
         "вне листа", false},
        {"the same row twice", "<row r=\"2\"/><row r=\"2\"/>", "записана после"},
        {"a row inside a cell's text",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a<row r=\"1\"/></t></is></c></row>", "", false},
        {"an element inside a value", "<row r=\"1\"><c r=\"A1\"><v>1<row r=\"1\"/></v></c></row>", "", false},
        {"a sheet inside an inline text",
         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a</t><sheetData><row "
         "r=\"2\"/></sheetData></is></c></row>",
         "внутри ячейки", false},
        {"a sheet straight inside a cell", "<row r=\"1\"><c r=\"A1\" ><sheetData>/r</sheetData></c></row>",
         "внутри ячейки", false},
        {"a row straight inside another cell", "<row r=\"1\"><c r=\"B1\"><row r=\"2\"/></c></row>",
         "внутри ячейки", false},
        {"a row inside another cell's formula",
         "<row r=\"2\"><c r=\"B2\"><f>1<x><row r=\"2\"/></x></f></c></row>", "внутри ячейки", false},
        {"a row outside sheetData", "<row r=\"1\"/></sheetData><sheetPr><row r=\"1\"/></sheetPr><sheetData>",
         "вне раздела sheetData", false},
        {"a second sheetData", "<row r=\"1\"/></sheetData><sheetData><row r=\"1\"/>", "второй раздел", false},
        {"a second sheetData of another namespace",
         "<row r=\"1\"/></sheetData><x:sheetData xmlns:x=\"urn:other\"><x:row "
         "r=\"1\"/></x:sheetData><sheetData>",
         "второй раздел", false},
        {"rows going back", "<row r=\"5\"/><row r=\"3\"/>", "записана после"},
    };
    for (const auto& c : cases) {
        const QByteArray xml = sheetOf(c.rows);
        const auto column = readSheetColumn1(xml, {});
        const QString error = column.error();
        EXPECT_EQ(column.ok(), c.reason == nullptr) << c.name << ": " << error.toStdString();
        if (c.reason) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.name << ": " << error.toStdString();
        }
        // Readable sheets and those with faulty row numbers also go through the rewrite, which
        // must come to the same verdict as the reading.
        if (!c.reason || c.rowFault) {
            // Row 7 falls before the last row of the grid in the first case and after the two
            // unnumbered rows in the second, so both an insertion and an addition at the end are
            // tried.
            const auto rewrite = rewriteSheetColumn1(xml, {{7, QStringLiteral("K")}});
            EXPECT_EQ(rewrite.ok(), c.reason == nullptr) << c.name << ": " << rewrite.error().toStdString();
        }
    }
    // Letters are digits in base 26 with A = 1: X = 24, F = 6, D = 4 gives 24 * 676 + 6 * 26 + 4 =
    // 16384, the last column. XFE is 16385 and gives -1.
    EXPECT_EQ(columnOfReference(QStringLiteral("XFD1")), 16384);
    EXPECT_EQ(columnOfReference(QStringLiteral("XFE1")), -1);
    EXPECT_EQ(columnOfReference(QStringLiteral("AAAAAAA1")), -1);
    EXPECT_EQ(rowOfReference(QStringLiteral("A1048576")), 1048576);
    // This number does not fit into a 32-bit int, so it must be refused and not wrap round to some
    // valid row.
    EXPECT_EQ(rowOfReference(QStringLiteral("A99999999999")), -1);
}

TEST(ReportSheetXml, TheRewriteSetsNoCellPastTheGrid) {
    // The two numbers just outside the limits, 0 below the first row and 1048577 above the last.
    // The sheet itself is fine, so the refusal comes from the edit.
    for (const int row : {0, 1048577}) {
        const auto rewrite = rewriteSheetColumn1(sheetOf("<row r=\"1\"/>"), {{row, QStringLiteral("K")}});
        EXPECT_FALSE(rewrite) << row;
        EXPECT_TRUE(rewrite.error().contains(QStringLiteral("вне листа"))) << rewrite.error().toStdString();
    }
}

// The parts of a workbook are UTF-8 or UTF-16. A declaration of another
// encoding is refused before anything is copied: UTF-7 decodes the "+" of an
// attribute into half a character, no writer can put it back, and from there
// the copy loses every element name.
TEST(ReportSheetXml, AnEncodingOtherThanUtf8OrUtf16IsRefused) {
    // Read as UTF-8, the attribute is plain ASCII and harmless, so the same body serves the
    // accepted and the refused declarations.
    const QByteArray body = sheetOf("<row r=\"1\" x=\"+2D0-\"><c r=\"A1\"><v>1</v></c></row>");
    // The name is compared without regard to case, as "UTF-8" and "utf-8" show. The other names
    // are refused even where the bytes are pure ASCII and would read the same.
    const struct {
        const char* declared;
        bool read;
    } cases[] = {
        {"UTF-7", false}, {"windows-1251", false}, {"ISO-8859-1", false}, {"UTF-8", true}, {"utf-8", true}};
    for (const auto& c : cases) {
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"" + QByteArray(c.declared) + "\"?>" + body;
        const auto column = readSheetColumn1(xml, {});
        EXPECT_EQ(column.ok(), c.read) << c.declared;
        if (!c.read) {
            EXPECT_TRUE(column.error().contains(QStringLiteral("кодировка"))) << column.error().toStdString();
        }
        EXPECT_EQ(rewriteSheetColumn1(xml, {{2, QStringLiteral("K")}}).ok(), c.read) << c.declared;
        // Shared strings are a separate part with a declaration of its own, so their reader has to
        // apply the same rule.
        const QByteArray strings = "<?xml version=\"1.0\" encoding=\"" + QByteArray(c.declared) +
                                   "\"?><sst><si><t>+BBoEPgQ9BDUERg-</t></si></sst>";
        EXPECT_EQ(readSharedStrings(strings).ok(), c.read) << c.declared;
    }
    const QString declaredUtf16 =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + QString::fromUtf8(body);
    // The byte order mark FF FE announces little-endian text. The code units are appended in the
    // machine's own order, so the two agree on a little-endian machine.
    QByteArray utf16("\xff\xfe");
    // The length is given in bytes, two for each UTF-16 unit; size() alone would cut the text in
    // half.
    utf16.append(reinterpret_cast<const char*>(declaredUtf16.utf16()), declaredUtf16.size() * 2);
    const auto column = readSheetColumn1(utf16, {});
    EXPECT_TRUE(column) << column.error().toStdString();
}

// A text the writer cannot put into XML (half a surrogate pair) makes the
// rewrite fail instead of giving a sheet that no longer reads.
TEST(ReportSheetXml, ATextTheWriterCannotWriteFailsTheRewrite) {
    // Row 2 is new and lies between two existing rows, so the write fails in the middle of the
    // copy, when part of the output already exists. That part must not be returned as a result.
    const auto rewrite =
        rewriteSheetColumn1(sheetOf("<row r=\"1\"/><row r=\"3\"/>"), {{2, QString(QChar(0xD800))}});
    // The text after << is evaluated when the check fails, that is when there is a result, so the
    // dereference is valid there.
    EXPECT_FALSE(rewrite) << rewrite->xml.toStdString();
    EXPECT_TRUE(rewrite.error().contains(QStringLiteral("нельзя записать"))) << rewrite.error().toStdString();
}
