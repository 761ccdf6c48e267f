// A worksheet's XML and the shared strings on any bytes. What must hold: a
// sheet whose rows repeat, go backwards or lie past the grid (1 048 576 rows,
// 16 384 columns), or that holds other than one sheetData, is refused as
// damaged; the rewrite that sets cells of
// column 1 gives XML that reads back with those texts, the other rows of
// column 1 as they were.

#include "tuner/report/xlsx_sheet_xml.h"

#include "fuzz/fuzz_input.h"

#include <QXmlStreamReader>

namespace {

constexpr qint64 kGridRows = 1048576;
constexpr int kGridColumnLetters = 3;  // "XFD" is the last column

// True when the rows of sheetData ascend within the grid and no cell
// reference names a column past it. Only rows that are children of sheetData
// and cells that are children of those rows count: what stands inside a cell
// is the cell's text.
bool rowsInOrderWithinTheGrid(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    qint64 previous = 0;
    int depth = 0;
    int sheetDataDepth = -1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement()) {
            if (--depth == sheetDataDepth) sheetDataDepth = -1;
            continue;
        }
        if (!r.isStartElement()) continue;
        ++depth;
        const auto reference = r.attributes().value(QLatin1String("r"));
        if (sheetDataDepth < 0) {
            if (r.name() == u"sheetData") sheetDataDepth = depth - 1;
        } else if (depth == sheetDataDepth + 2 && r.name() == u"row" && !reference.isEmpty()) {
            qsizetype letters = 0;  // a row number may be written as a cell reference
            while (letters < reference.size() && reference[letters].isLetter()) ++letters;
            bool ok = false;
            const qint64 row = reference.mid(letters).toLongLong(&ok);
            if (!ok || row <= previous || row > kGridRows) return false;
            previous = row;
        } else if (depth == sheetDataDepth + 3 && r.name() == u"c" && !reference.isEmpty()) {
            int letters = 0;
            while (letters < reference.size() && reference[letters].isLetter()) ++letters;
            if (letters > kGridColumnLetters ||
                (letters == kGridColumnLetters &&
                 reference.left(3).toString().toUpper() > QStringLiteral("XFD")))
                return false;
        }
    }
    return true;
}

// True when the sheet holds exactly one sheetData.
bool oneSheetData(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    int found = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"sheetData") ++found;
    }
    return found == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray xml = fuzz::bytes(data, size);
    const auto shared = tuner::readSharedStrings(xml);
    const QStringList strings = shared ? *shared : QStringList{QStringLiteral("один"), QStringLiteral("два")};

    const auto column = tuner::readSheetColumn1(xml, strings);
    if (!column) return 0;
    fuzz::require(rowsInOrderWithinTheGrid(xml),
                  "a sheet whose rows repeat, go backwards or leave the grid is refused");
    fuzz::require(oneSheetData(xml), "a sheet with other than one sheetData is refused");
    fuzz::require(column->texts.empty() || column->texts.rbegin()->first <= column->lastRow,
                  "no text lies below the last row");

    const std::map<int, QString> edits = {{1, QStringLiteral("Т17К-12345")},
                                          {column->lastRow + 1, QStringLiteral("K001002003 <&>\"")}};
    const auto rewrite = tuner::rewriteSheetColumn1(xml, edits);
    if (!rewrite) return 0;
    const auto after = tuner::readSheetColumn1(rewrite->xml, strings);
    fuzz::require(after.ok(), "a rewritten sheet reads", after.error());
    for (const auto& [row, text] : edits) {
        const auto it = after->texts.find(row);
        fuzz::require(it != after->texts.end() && it->second == text, "a set cell reads back",
                      QString::number(row));
    }
    for (const auto& [row, text] : column->texts)
        if (!edits.contains(row))
            fuzz::require(after->texts.contains(row) && after->texts.at(row) == text,
                          "an untouched cell keeps its text", QString::number(row));
    return 0;
}
