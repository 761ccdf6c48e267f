#include "tuner/report/xlsx_sheet_xml.h"

#include "common/number_text.h"
#include "tuner/report/xml_copier.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <limits>

namespace tuner {

namespace {

QString readerError(const QXmlStreamReader& r) {
    return QStringLiteral("%1 (строка %2, столбец %3)").arg(r.errorString()).arg(r.lineNumber()).arg(r.columnNumber());
}

// Text of an <si> or <is>: every <t>, rich runs joined, phonetic runs (<rPh>)
// left out. Called on the start element, returns after its end element.
QString collectText(QXmlStreamReader& r) {
    QString text;
    int depth = 1;
    while (depth > 0 && !r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"rPh") {
                r.skipCurrentElement();
            } else if (r.name() == u"t") {
                text += r.readElementText(QXmlStreamReader::IncludeChildElements);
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
    return ok ? formatGeneral(value) : raw;
}

// The value of a <c> as text; called on its start element.
QString readCellValue(QXmlStreamReader& r, const QStringList& sharedStrings) {
    const QString type = r.attributes().value(QLatin1String("t")).toString();
    QString raw;
    QString inlineText;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement()) break;  // </c>
        if (!r.isStartElement()) continue;
        if (r.name() == u"v") raw = r.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (r.name() == u"is") inlineText = collectText(r);
        else r.skipCurrentElement();
    }
    if (type == u"s") {
        bool ok = false;
        const int index = raw.trimmed().toInt(&ok);
        return ok && index >= 0 && index < sharedStrings.size() ? sharedStrings[index] : QString();
    }
    if (type == u"inlineStr") return inlineText;
    if (type == u"b") return raw.trimmed() == u"1" ? QStringLiteral("True") : QStringLiteral("False");
    if (type == u"str" || type == u"e" || type == u"d") return raw;
    return raw.isEmpty() ? QString() : numberText(raw);
}

int rowNumberOf(const QXmlStreamReader& r, int previous) {
    const auto attr = r.attributes().value(QLatin1String("r"));
    if (attr.isEmpty()) return previous + 1;
    bool ok = false;
    const int row = attr.toInt(&ok);
    return ok ? row : previous + 1;
}

int columnNumberOf(const QXmlStreamReader& r, int previous) {
    const auto attr = r.attributes().value(QLatin1String("r"));
    if (attr.isEmpty()) return previous + 1;
    const int column = columnOfReference(attr.toString());
    return column > 0 ? column : previous + 1;
}

QString cellName(int column, int row) {
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

class SheetRewriter {
public:
    SheetRewriter(const QByteArray& xml, const std::map<int, QString>& texts)
        : reader_(xml), writer_(&out_), copier_(reader_, writer_), pending_(texts) {
        writer_.setAutoFormatting(false);
    }

    std::optional<SheetRewrite> run(QString* error) {
        while (!reader_.atEnd()) {
            reader_.readNext();
            if (reader_.hasError()) break;
            if (reader_.isStartElement() && reader_.name() == u"dimension") {
                copier_.copyStart({{QStringLiteral("ref"), widenedDimension()}});
            } else if (reader_.isStartElement() && reader_.name() == u"sheetData") {
                prefix_ = reader_.prefix().toString();
                copier_.copyStart();
                sheetData();
            } else {
                copier_.copyToken();
            }
        }
        if (reader_.hasError()) {
            if (error) *error = readerError(reader_);
            return std::nullopt;
        }
        if (!sheetDataSeen_) {
            if (error) *error = QStringLiteral("в листе нет данных ячеек (sheetData)");
            return std::nullopt;
        }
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
        if (firstRow <= 0 || lastRow <= 0 || pending_.empty()) return ref;
        firstRow = std::min(firstRow, pending_.begin()->first);
        lastRow = std::max(lastRow, pending_.rbegin()->first);
        const QString first = cellName(1, firstRow);
        const QString last = cellName(lastColumn, lastRow);
        return first == last ? first : first + u':' + last;
    }

    void writeTextCell(int row, const QString& style) {
        writer_.writeStartElement(element("c"));
        writer_.writeAttribute(QStringLiteral("r"), cellName(1, row));
        if (!style.isEmpty()) writer_.writeAttribute(QStringLiteral("s"), style);
        writer_.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        writer_.writeStartElement(element("is"));
        writer_.writeStartElement(element("t"));
        const QString& text = pending_.at(row);
        if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
            writer_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        writer_.writeCharacters(text);
        writer_.writeEndElement();
        writer_.writeEndElement();
        writer_.writeEndElement();
    }

    void writeNewRowsBefore(int row) {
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
                writeNewRowsBefore(std::numeric_limits<int>::max());
                writer_.writeEndElement();
                return;
            }
            if (reader_.isStartElement() && reader_.name() == u"row") {
                row = rowNumberOf(reader_, row);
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
        return QStringLiteral("1:") + spans.mid(colon + 1);
    }

    void editRow(int row) {
        if (reader_.attributes().hasAttribute(QLatin1String("spans"))) copier_.copyStart({{QStringLiteral("spans"), widenedSpans()}});
        else copier_.copyStart();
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
                if (reader_.name() == u"f") droppedFormula_ = true;
                ++depth;
            } else if (reader_.isEndElement()) {
                --depth;
            }
        }
    }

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
    for (const QChar ch : reference) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z') break;
        column = column * 26 + (c - u'A' + 1);
    }
    return column;
}

int rowOfReference(const QString& reference) {
    int i = 0;
    while (i < reference.size() && reference[i].isLetter()) ++i;
    bool ok = false;
    const int row = reference.mid(i).toInt(&ok);
    return ok ? row : 0;
}

std::optional<QStringList> readSharedStrings(const QByteArray& xml, QString* error) {
    QXmlStreamReader r(xml);
    QStringList strings;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") strings << collectText(r);
    }
    if (r.hasError()) {
        if (error) *error = readerError(r);
        return std::nullopt;
    }
    return strings;
}

std::optional<SheetColumn1> readSheetColumn1(const QByteArray& xml, const QStringList& sharedStrings,
                                             QString* error) {
    QXmlStreamReader r(xml);
    SheetColumn1 sheet;
    bool inSheetData = false;
    bool sawSheetData = false;
    int row = 0;
    int column = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"sheetData") {
                inSheetData = sawSheetData = true;
            } else if (inSheetData && r.name() == u"row") {
                row = rowNumberOf(r, row);
                column = 0;
                sheet.lastRow = std::max(sheet.lastRow, row);
            } else if (inSheetData && r.name() == u"c") {
                column = columnNumberOf(r, column);
                if (column == 1) sheet.texts[row] = readCellValue(r, sharedStrings);
                else r.skipCurrentElement();
            }
        } else if (r.isEndElement() && r.name() == u"sheetData") {
            inSheetData = false;
        }
    }
    if (r.hasError()) {
        if (error) *error = readerError(r);
        return std::nullopt;
    }
    if (!sawSheetData) {
        if (error) *error = QStringLiteral("в листе нет данных ячеек (sheetData)");
        return std::nullopt;
    }
    return sheet;
}

std::optional<SheetRewrite> rewriteSheetColumn1(const QByteArray& xml, const std::map<int, QString>& texts,
                                                QString* error) {
    return SheetRewriter(xml, texts).run(error);
}

}  // namespace tuner
