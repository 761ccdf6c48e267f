/*
 * Reads and rewrites column 1 of a worksheet part as XML streams. readSheetColumn1() turns its
 * cells into text, with the shared strings at hand, and notes formula blocks, which
 * formulaBlockInTheWay() compares with a row to be edited. rewriteSheetColumn1() passes a map of
 * row to text to SheetRewriter, which copies the sheet and puts in the cells named there. Errors
 * are raised on the XML reader itself, which ends the reading loops, and come out as one Failure.
 */
#include "tuner/report/xlsx_sheet_xml.h"

#include "common/number_text.h"
#include "tuner/report/report_limits.h"
#include "tuner/report/xml_copier.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <limits>

namespace tuner {

namespace {

QString readerError(const QXmlStreamReader& r) {
    return QStringLiteral("%1 (строка %2, столбец %3)")
        .arg(r.errorString())
        .arg(r.lineNumber())
        .arg(r.columnNumber());
}

// Text of an <si> or <is>: every <t>, rich runs joined, phonetic runs (<rPh>)
// left out. Called on the start element, returns after its end element. A <t>
// (like a <v>) holds text alone: an element inside it makes the part damaged.
// The elements that make the grid. Met inside a cell they are a sheet
// written into a cell's text: the part is damaged.
bool isGridElement(QStringView name) {
    return name == u"sheetData" || name == u"row" || name == u"c";
}

// After raiseError() the reader's atEnd() is true, so the loops around it stop by themselves and
// callers need no error value of their own.
void refuseGridInsideCell(QXmlStreamReader& r) {
    r.raiseError(QStringLiteral("элемент <%1> внутри ячейки").arg(r.name().toString()));
}

// Skips the current element and everything in it.
void skipElement(QXmlStreamReader& r) {
    // Starts at 1 for the element already entered and falls to 0 on its end tag, where the reader
    // is left standing. Callers must not expect to see that tag again.
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (isGridElement(r.name())) return refuseGridInsideCell(r);
            ++depth;
        } else if (r.isEndElement()) {
            --depth;
        }
    }
}

QString collectText(QXmlStreamReader& r) {
    QString text;
    // Counts the elements this loop enters itself, such as a rich run. skipElement() and
    // readElementText() consume their own end tags, so <rPh> and <t> must not be counted.
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (isGridElement(r.name())) {
                refuseGridInsideCell(r);
            } else if (r.name() == u"rPh") {
                skipElement(r);
            } else if (r.name() == u"t") {
                text += r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            } else {
                ++depth;
            }
        } else if (r.isEndElement()) {
            --depth;
        }
    }
    return text;
}

QString numberText(const QString& raw) {
    bool ok = false;
    const double value = raw.trimmed().toDouble(&ok);  // the file always uses the point
    // Going through a double makes the result independent of the spelling in the file: 1E2 and 100
    // give the same text. What is no number is returned as it stood.
    return ok ? formatGeneral(value) : raw;
}

// A shared formula's master or an array formula spanning more rows of column 1
// than its own cell; `row` is the cell's row.
void noteFormulaBlock(const QXmlStreamReader& r, int row, std::vector<FormulaBlock>& blocks) {
    const auto a = r.attributes();
    const auto type = a.value(QLatin1String("t"));
    const bool array = type == u"array";
    // Cells that merely use a shared formula carry the type without a "ref". They define nothing
    // for others, so they are not noted.
    if ((!array && type != u"shared") || !a.hasAttribute(QLatin1String("ref"))) return;
    const QString ref = a.value(QLatin1String("ref")).toString();
    // The "ref" of a single cell has no colon, so its first and last part are the same: "A5" ends
    // in row 5, "A5:B9" in row 9 and column 2.
    const QStringList ends = ref.split(u':');
    const int last = rowOfReference(ends.last());
    const int lastColumn = columnOfReference(ends.last());
    // A block confined to its own cell is left out, since overwriting it harms no other cell. In
    // row 5, A5:A9 is kept for its last row and A5:C5 for its last column. The maximum keeps the
    // range valid when the end of the reference has no readable row.
    if (last > row || lastColumn > 1) blocks.push_back({row, std::max(row, last), array, ref});
}

// The value of a <c> as text; called on its start element.
QString readCellValue(QXmlStreamReader& r, const QStringList& sharedStrings, int row,
                      std::vector<FormulaBlock>& blocks) {
    // Taken before the loop, because the attributes belong to the current token and are gone after
    // readNext().
    const QString type = r.attributes().value(QLatin1String("t")).toString();
    QString raw;
    QString inlineText;
    while (!r.atEnd()) {
        r.readNext();
        // The branches below read each child through its own end tag, so an end element seen here
        // belongs to the cell.
        if (r.isEndElement()) break;  // </c>
        if (!r.isStartElement()) continue;
        if (isGridElement(r.name())) {
            refuseGridInsideCell(r);
            break;
        }
        if (r.name() == u"v")
            raw = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        else if (r.name() == u"is")
            inlineText = collectText(r);
        else {
            // The formula's attributes must be read before skipElement() moves the reader past
            // them.
            if (r.name() == u"f") noteFormulaBlock(r, row, blocks);
            skipElement(r);
        }
    }
    // The value is an index from 0 into the shared strings, so 3 means the fourth. An unreadable
    // or out-of-range index gives an empty text, not an error.
    if (type == u"s") {
        bool ok = false;
        const int index = raw.trimmed().toInt(&ok);
        return ok && index >= 0 && index < sharedStrings.size() ? sharedStrings[index] : QString();
    }
    if (type == u"inlineStr") return inlineText;
    if (type == u"b") return raw.trimmed() == u"1" ? QStringLiteral("True") : QStringLiteral("False");
    // Formula strings, error codes and ISO dates are stored as readable text. What is left is a
    // number, also when the cell names no type.
    if (type == u"str" || type == u"e" || type == u"d") return raw;
    return raw.isEmpty() ? QString() : numberText(raw);
}

// The number of a <row>: its "r", or the one after the previous row. A number
// past the grid, or one not above the previous row, makes the sheet damaged
// (readers disagree on which of two equal rows counts). 0 after raiseError().
int rowNumberOf(QXmlStreamReader& r, int previous) {
    const auto attr = r.attributes().value(QLatin1String("r"));
    // A row's number is digits alone; a cell reference has letters first.
    const bool digitsOnly = !attr.isEmpty() && attr.front().isDigit();
    // rowOfReference() skips leading letters and would read "B7" as 7, so text that does not start
    // with a digit is turned into -1 and fails the range check.
    const int row = attr.isEmpty() ? previous + 1 : digitsOnly ? rowOfReference(attr.toString()) : -1;
    if (row < 1 || row > kXlsxMaxRows) {
        r.raiseError(
            QStringLiteral("номер строки %1 вне листа (1..%2)")
                .arg(attr.isEmpty() ? QString::number(static_cast<qint64>(previous) + 1) : attr.toString(),
                     QString::number(kXlsxMaxRows)));
        return 0;
    }
    if (row <= previous) {
        r.raiseError(QStringLiteral("строка %1 записана после строки %2").arg(row).arg(previous));
        return 0;
    }
    return row;
}

// The column of a <c>: from its reference, or the one after the previous cell.
int columnNumberOf(QXmlStreamReader& r, int previous) {
    const auto attr = r.attributes().value(QLatin1String("r"));
    // A cell reference is letters and then the row's digits, nothing else.
    const bool wellFormed = attr.isEmpty() || rowOfReference(attr.toString()) > 0;
    // "B7" gives 2. "B" and "B7x" have no valid row and become -1, while "7" has no letters and
    // gives 0, so all three end in the error below.
    const int column = attr.isEmpty() ? previous + 1 : wellFormed ? columnOfReference(attr.toString()) : -1;
    if (column < 1 || column > kXlsxMaxColumns) {
        r.raiseError(QStringLiteral("ячейка %1 вне листа (столбцы 1..%2)")
                         .arg(attr.isEmpty() ? QString::number(previous + 1) : attr.toString(),
                              QString::number(kXlsxMaxColumns)));
        return 0;
    }
    return column;
}

QString cellName(int column, int row) {
    QString letters;
    // Column letters have no zero, so 1 is taken off before each division. For 28, 27 % 26 = 1
    // gives B, then 27 / 26 = 1 gives A: "AB".
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// Copies the sheet while pending_ holds the edits still to be placed, sorted by row. Each is
// erased once written, so what remains after the last row is appended. run() uses up both the
// reader and the edits, so an object serves for one run.
class SheetRewriter {
public:
    SheetRewriter(const QByteArray& xml, const std::map<int, QString>& texts)
        : reader_(xml), writer_(&out_), copier_(reader_, writer_), pending_(texts) {
        writer_.setAutoFormatting(false);
    }

    Result<SheetRewrite> run() {
        while (!reader_.atEnd()) {
            reader_.readNext();
            if (reader_.isStartDocument()) refuseForeignEncoding(reader_);
            if (reader_.hasError()) break;
            if (reader_.isStartElement() && reader_.name() == u"dimension") {
                copier_.copyStart({{QStringLiteral("ref"), widenedDimension()}});
            } else if (reader_.isStartElement() && reader_.name() == u"sheetData") {
                // Remembered for the cells and rows created later, which must be in the sheet's
                // own namespace to count as cells.
                prefix_ = reader_.prefix().toString();
                copier_.copyStart();
                sheetData();
            } else {
                copier_.copyToken();
            }
        }
        // The reader's error is looked at first. A part that breaks off before its cells would
        // otherwise be reported as merely lacking sheetData.
        if (reader_.hasError()) return Failure{readerError(reader_)};
        if (!sheetDataSeen_) return Failure{QStringLiteral("в листе нет данных ячеек (sheetData)")};
        if (writer_.hasError()) return Failure{unwritableXmlText()};
        return SheetRewrite{out_, droppedFormula_};
    }

private:
    QString element(const char* local) const {
        return prefix_.isEmpty() ? QString::fromLatin1(local) : prefix_ + u':' + QString::fromLatin1(local);
    }

    QString widenedDimension() const {
        const QString ref = reader_.attributes().value(QLatin1String("ref")).toString();
        const QStringList parts = ref.split(u':');
        int firstRow = rowOfReference(parts.first());
        int lastRow = rowOfReference(parts.last());
        const int lastColumn = std::max(1, columnOfReference(parts.last()));
        // A reference that cannot be read is left as it is rather than replaced by a guess.
        if (firstRow <= 0 || lastRow <= 0 || pending_.empty()) return ref;
        firstRow = std::min(firstRow, pending_.begin()->first);
        lastRow = std::max(lastRow, pending_.rbegin()->first);
        // The range starts at column A because the edits are there. "B2:F40" with edits in rows 41
        // and 42 becomes "A2:F42".
        const QString first = cellName(1, firstRow);
        const QString last = cellName(lastColumn, lastRow);
        return first == last ? first : first + u':' + last;
    }

    void writeTextCell(int row, const QString& style) {
        writer_.writeStartElement(element("c"));
        writer_.writeAttribute(QStringLiteral("r"), cellName(1, row));
        if (!style.isEmpty()) writer_.writeAttribute(QStringLiteral("s"), style);
        // An inline string keeps the text in the cell, so the shared strings part needs no new
        // entry.
        writer_.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        writer_.writeStartElement(element("is"));
        writer_.writeStartElement(element("t"));
        // The edit must still be pending here, so callers erase it after this call and not before.
        const QString& text = pending_.at(row);
        // Without this attribute a program may drop the spaces at the ends of the text.
        if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
            writer_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        writer_.writeCharacters(text);
        writer_.writeEndElement();
        writer_.writeEndElement();
        writer_.writeEndElement();
    }

    void writeNewRowsBefore(int row) {
        // Rows must ascend in the file, so a missing row is created just before the first existing
        // row above it. With edits for 41 and 42 and row 42 coming next, 41 is created here and 42
        // is left for editRow().
        while (!pending_.empty() && pending_.begin()->first < row) {
            const int r = pending_.begin()->first;
            writer_.writeStartElement(element("row"));
            writer_.writeAttribute(QStringLiteral("r"), QString::number(r));
            writeTextCell(r, QString());
            writer_.writeEndElement();
            pending_.erase(pending_.begin());
        }
    }

    void sheetData() {
        sheetDataSeen_ = true;
        int row = 0;
        while (!reader_.atEnd()) {
            reader_.readNext();
            if (reader_.hasError()) return;
            if (reader_.isEndElement()) {  // </sheetData>
                // The largest int lies above every permitted row, so all remaining edits are
                // written. An empty <sheetData/> also arrives here, since the reader reports it as
                // a start and an end.
                writeNewRowsBefore(std::numeric_limits<int>::max());
                writer_.writeEndElement();
                return;
            }
            if (reader_.isStartElement() && reader_.name() == u"row") {
                row = rowNumberOf(reader_, row);
                // After a refused row number this is 0, which no edit can have, so nothing is
                // placed before the loop ends on the error.
                writeNewRowsBefore(row);
                if (pending_.count(row)) {
                    editRow(row);
                    pending_.erase(row);
                } else {
                    copier_.copyElement();
                }
            } else if (reader_.isStartElement()) {
                copier_.copyElement();
            } else {
                copier_.copyToken();
            }
        }
    }

    QString widenedSpans() const {
        const QString spans = reader_.attributes().value(QLatin1String("spans")).toString();
        const int colon = spans.indexOf(u':');
        if (colon <= 0) return spans;
        // The row now has a cell in column 1, so "3:9" becomes "1:9".
        return QStringLiteral("1:") + spans.mid(colon + 1);
    }

    void editRow(int row) {
        if (reader_.attributes().hasAttribute(QLatin1String("spans")))
            copier_.copyStart({{QStringLiteral("spans"), widenedSpans()}});
        else
            copier_.copyStart();
        // Cells stand in column order, so the new one must go before the first cell of a higher
        // column, before extension data, or at the end of the row. This flag keeps it from being
        // written twice.
        bool placed = false;
        int column = 0;
        while (!reader_.atEnd()) {
            reader_.readNext();
            if (reader_.hasError()) return;
            if (reader_.isEndElement()) {  // </row>
                if (!placed) writeTextCell(row, QString());
                writer_.writeEndElement();
                return;
            }
            if (reader_.isStartElement() && reader_.name() == u"c") {
                column = columnNumberOf(reader_, column);
                if (column == 1) {
                    // The style has to be fetched before skipCell() moves the reader off the start
                    // tag.
                    const QString style = reader_.attributes().value(QLatin1String("s")).toString();
                    skipCell();
                    writeTextCell(row, style);
                    placed = true;
                    continue;
                }
                if (!placed) {
                    writeTextCell(row, QString());
                    placed = true;
                }
                copier_.copyElement();
            } else if (reader_.isStartElement()) {
                // The row's extension data comes after its cells.
                if (!placed) {
                    writeTextCell(row, QString());
                    placed = true;
                }
                copier_.copyElement();
            } else {
                copier_.copyToken();
            }
        }
    }

    // Drops the old cell, noting whether it held a formula.
    void skipCell() {
        int depth = 1;
        while (depth > 0 && !reader_.atEnd()) {
            reader_.readNext();
            if (reader_.isStartElement()) {
                // run() returns this flag with the new XML, which tells the caller that the sheet
                // has lost a formula.
                if (reader_.name() == u"f") droppedFormula_ = true;
                ++depth;
            } else if (reader_.isEndElement()) {
                --depth;
            }
        }
    }

    // Members are initialised in the order of declaration: the writer needs the buffer, and the
    // copier needs the reader and the writer, so this order must stay.
    QXmlStreamReader reader_;
    QByteArray out_;
    QXmlStreamWriter writer_;
    XmlCopier copier_;
    std::map<int, QString> pending_;
    QString prefix_;
    bool sheetDataSeen_ = false;
    bool droppedFormula_ = false;
};

}  // namespace

int columnOfReference(const QString& reference) {
    int column = 0;
    int letters = 0;
    for (const QChar ch : reference) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z') break;
        // The limit also keeps the sum small: "ZZZ" would be 18278, far from overflowing an int.
        if (++letters > 3) return -1;  // "XFD" is the last column
        // Base 26 with A as 1: "AB7" gives 1 * 26 + 2 = 28 and stops at the digit. A reference
        // without letters gives 0.
        column = column * 26 + (c - u'A' + 1);
    }
    return column > kXlsxMaxColumns ? -1 : column;
}

int rowOfReference(const QString& reference) {
    qsizetype i = 0;
    while (i < reference.size() &&
           ((reference[i] >= u'A' && reference[i] <= u'Z') || (reference[i] >= u'a' && reference[i] <= u'z')))
        ++i;
    const QString digits = reference.mid(i);
    // 0 means that there is no row part, as in "A", and -1 that it is invalid, as in "A0" or
    // "A5x". Callers that need a row must therefore test for a value above 0.
    if (digits.isEmpty()) return 0;
    if (digits.size() > 7) return -1;  // more than the 7 digits of 1048576
    for (const QChar ch : digits)
        if (ch < u'0' || ch > u'9') return -1;
    const int row = digits.toInt();
    return row >= 1 && row <= kXlsxMaxRows ? row : -1;
}

Result<QStringList> readSharedStrings(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    QStringList strings;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartDocument()) refuseForeignEncoding(r);
        // Each <si> adds an entry even when its text is empty, because cells refer to the strings
        // by position and a gap would shift all later ones.
        if (r.isStartElement() && r.name() == u"si") strings << collectText(r);
    }
    if (r.hasError()) return Failure{readerError(r)};
    return strings;
}

Result<SheetColumn1> readSheetColumn1(const QByteArray& xml, const QStringList& sharedStrings) {
    QXmlStreamReader r(xml);
    SheetColumn1 sheet;
    bool inSheetData = false;
    bool sawSheetData = false;
    int depth = 0;
    int sheetDataDepth = 0;
    int row = 0;
    int column = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartDocument()) refuseForeignEncoding(r);
        if (r.isStartElement()) {
            ++depth;
            if (r.name() == u"sheetData") {
                if (sawSheetData) r.raiseError(QStringLiteral("второй раздел sheetData"));
                inSheetData = sawSheetData = true;
                sheetDataDepth = depth;
            } else if (r.name() == u"row") {
                // Rows are accepted only as direct children of sheetData. With the worksheet at
                // depth 1, sheetData is 2, a row 3 and its cells 4.
                if (!inSheetData || depth != sheetDataDepth + 1) {
                    r.raiseError(QStringLiteral("строка вне раздела sheetData"));
                    continue;
                }
                row = rowNumberOf(r, row);
                // Cells without a reference are counted from the start of their own row.
                column = 0;
                sheet.lastRow = std::max(sheet.lastRow, row);
            } else if (inSheetData && r.name() == u"c" && depth == sheetDataDepth + 2) {
                column = columnNumberOf(r, column);
                if (column == 1)
                    sheet.texts[row] = readCellValue(r, sharedStrings, row, sheet.formulaBlocks);
                else
                    skipElement(r);
                // Both readers stop on the cell's end tag, so the branch below never sees it and
                // the level added above is taken back here.
                --depth;  // read to its end
            }
        } else if (r.isEndElement()) {
            // Compared before the depth is lowered, because sheetDataDepth counts the element
            // itself.
            if (inSheetData && depth == sheetDataDepth) inSheetData = false;
            --depth;
        }
    }
    if (r.hasError()) return Failure{readerError(r)};
    if (!sawSheetData) return Failure{QStringLiteral("в листе нет данных ячеек (sheetData)")};
    return sheet;
}

Result<> formulaBlockInTheWay(const SheetColumn1& sheet, int row) {
    for (const FormulaBlock& block : sheet.formulaBlocks) {
        // An array formula is one unit, so A5:A9 blocks row 7 as well. A shared formula lives in
        // its first cell, so the same range blocks row 5 alone.
        const bool hit = block.array ? row >= block.firstRow && row <= block.lastRow : row == block.firstRow;
        if (!hit) continue;
        return Failure{block.array
                           ? QStringLiteral("ячейка A%1 входит в формулу массива %2; запись разрушила бы ее")
                                 .arg(row)
                                 .arg(block.ref)
                           : QStringLiteral("в ячейке A%1 записана общая формула диапазона %2; без нее "
                                            "остальные ячейки диапазона опустеют")
                                 .arg(row)
                                 .arg(block.ref)};
    }
    return {};
}

Result<SheetRewrite> rewriteSheetColumn1(const QByteArray& xml, const std::map<int, QString>& texts) {
    // Checked before anything is parsed, since the rewriter relies on edits having rows from 1 up.
    for (const auto& edit : texts)
        if (edit.first < 1 || edit.first > kXlsxMaxRows)
            return Failure{QStringLiteral("строка %1 вне листа (1..%2)").arg(edit.first).arg(kXlsxMaxRows)};
    return SheetRewriter(xml, texts).run();
}

}  // namespace tuner
