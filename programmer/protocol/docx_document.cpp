/*
 * Writes the two XML parts of a Word document from the description in docx_document.h. documentXml
 * walks the body in order and passes each block to writeParagraph or writeTable, whose cells are
 * paragraphs too, then closes with the page setup; stylesXml supplies the defaults for what a run
 * leaves out. The helpers share one stream writer, so each must end the elements it starts, and
 * the order of elements follows the format's schema.
 */
#include "programmer/protocol/docx_document.h"

#include <QXmlStreamWriter>

namespace {

// The writer turns this namespace into the prefix w, once documentXml or stylesXml has declared
// it.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Rounded to the nearest twentieth: 841.9 pt gives 16838.
QString num(double points) { return QString::number(twips(points)); }
// Font sizes count in half points, rounded: 11 pt gives 22, 10.5 pt gives 21.
QString halfPoints(double points) { return QString::number(static_cast<int>(points * 2.0 + 0.5)); }

// An attribute goes to the element written last, so it must follow writeEmptyElement at once.
void writeVal(QXmlStreamWriter& x, const QString& element, const QString& value) {
    x.writeEmptyElement(kW, element);
    x.writeAttribute(kW, QStringLiteral("val"), value);
}

// Without bold or a size nothing is written and the run takes the defaults of stylesXml. Each
// property is paired with its Cs twin, which Word uses for complex scripts such as Arabic; one
// alone would leave mixed text uneven.
void writeRunProperties(QXmlStreamWriter& x, bool bold, double sizePt) {
    if (!bold && sizePt <= 0) return;
    x.writeStartElement(kW, QStringLiteral("rPr"));
    if (bold) x.writeEmptyElement(kW, QStringLiteral("b"));
    if (bold) x.writeEmptyElement(kW, QStringLiteral("bCs"));
    if (sizePt > 0) {
        writeVal(x, QStringLiteral("sz"), halfPoints(sizePt));
        writeVal(x, QStringLiteral("szCs"), halfPoints(sizePt));
    }
    x.writeEndElement();
}

// The empty paragraph after a closing table: an exact line of 1 pt in a 1 pt
// font, so that a table filling its last page does not push it onto a blank
// page of its own.
void writeClosingParagraph(QXmlStreamWriter& x) {
    x.writeStartElement(kW, QStringLiteral("p"));
    x.writeStartElement(kW, QStringLiteral("pPr"));
    x.writeEmptyElement(kW, QStringLiteral("spacing"));
    x.writeAttribute(kW, QStringLiteral("before"), QStringLiteral("0"));
    x.writeAttribute(kW, QStringLiteral("after"), QStringLiteral("0"));
    // With the exact rule the line counts in twentieths of a point, so 1 pt is 20.
    x.writeAttribute(kW, QStringLiteral("line"), num(1));
    x.writeAttribute(kW, QStringLiteral("lineRule"), QStringLiteral("exact"));
    writeRunProperties(x, false, 1);
    x.writeEndElement();
    x.writeEndElement();
}

// One paragraph; a tab in the text becomes a tab of the run.
void writeParagraph(QXmlStreamWriter& x, const QString& text, DocxAlign align, bool bold, double sizePt,
                    bool keepWithNext = false) {
    x.writeStartElement(kW, QStringLiteral("p"));
    x.writeStartElement(kW, QStringLiteral("pPr"));
    if (keepWithNext) x.writeEmptyElement(kW, QStringLiteral("keepNext"));
    writeVal(x, QStringLiteral("jc"), align == DocxAlign::Centre ? QStringLiteral("center") : QStringLiteral("left"));
    // The paragraph mark carries the same font, so an empty paragraph keeps its height.
    writeRunProperties(x, bold, sizePt);
    x.writeEndElement();
    // Cleaned first: a text of nothing but forbidden characters then counts as empty and gets no
    // run.
    const QString safe = xmlSafeText(text);
    if (!safe.isEmpty()) {
        x.writeStartElement(kW, QStringLiteral("r"));
        writeRunProperties(x, bold, sizePt);
        // The text a, tab, b gives the pieces a and b with a tab element between them. A leading
        // tab gives an empty first piece, which is skipped while its tab is still written.
        const QStringList pieces = safe.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) x.writeEmptyElement(kW, QStringLiteral("tab"));
            if (pieces[i].isEmpty()) continue;
            x.writeStartElement(kW, QStringLiteral("t"));
            // Without this, spaces at the ends of a piece could be lost. The prefix xml is built
            // into XML and needs no declaration.
            x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            x.writeCharacters(pieces[i]);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    x.writeEndElement();
}

// The size counts in eighths of a point, so 4 is a half-point line. The inside pair draws the
// lines between cells.
void writeBorders(QXmlStreamWriter& x) {
    x.writeStartElement(kW, QStringLiteral("tblBorders"));
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        x.writeEmptyElement(kW, QString::fromLatin1(side));
        x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("single"));
        x.writeAttribute(kW, QStringLiteral("sz"), QStringLiteral("4"));
        x.writeAttribute(kW, QStringLiteral("space"), QStringLiteral("0"));
        x.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("000000"));
    }
    x.writeEndElement();
}

// The widths decide the number of columns. The same rounded width goes into the grid and into each
// cell, so the two agree.
void writeTable(QXmlStreamWriter& x, const DocxTable& table) {
    double total = 0;
    for (double w : table.columnWidthsPt) total += w;
    x.writeStartElement(kW, QStringLiteral("tbl"));
    x.writeStartElement(kW, QStringLiteral("tblPr"));
    x.writeEmptyElement(kW, QStringLiteral("tblW"));
    x.writeAttribute(kW, QStringLiteral("w"), num(total));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    x.writeEmptyElement(kW, QStringLiteral("tblInd"));
    x.writeAttribute(kW, QStringLiteral("w"), QStringLiteral("0"));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    writeBorders(x);
    // Fixed layout: the columns keep their widths whatever the texts.
    x.writeEmptyElement(kW, QStringLiteral("tblLayout"));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("fixed"));
    x.writeStartElement(kW, QStringLiteral("tblCellMar"));
    for (const char* side : {"left", "right"}) {
        x.writeEmptyElement(kW, QString::fromLatin1(side));
        x.writeAttribute(kW, QStringLiteral("w"), num(table.cellSideMarginPt));
        x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    }
    x.writeEndElement();
    x.writeEndElement();  // tblPr

    x.writeStartElement(kW, QStringLiteral("tblGrid"));
    for (double w : table.columnWidthsPt) {
        x.writeEmptyElement(kW, QStringLiteral("gridCol"));
        x.writeAttribute(kW, QStringLiteral("w"), num(w));
    }
    x.writeEndElement();

    for (const DocxTableRow& row : table.rows) {
        x.writeStartElement(kW, QStringLiteral("tr"));
        x.writeStartElement(kW, QStringLiteral("trPr"));
        // A row moves to the next page whole instead of breaking inside a cell.
        x.writeEmptyElement(kW, QStringLiteral("cantSplit"));
        x.writeEndElement();
        for (std::size_t c = 0; c < table.columnWidthsPt.size(); ++c) {
            x.writeStartElement(kW, QStringLiteral("tc"));
            x.writeStartElement(kW, QStringLiteral("tcPr"));
            x.writeEmptyElement(kW, QStringLiteral("tcW"));
            x.writeAttribute(kW, QStringLiteral("w"), num(table.columnWidthsPt[c]));
            x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
            x.writeEndElement();
            // A short row is filled up with empty cells, and cells beyond the columns are dropped.
            // An empty cell still gets its paragraph, since the format requires one in each cell.
            const QString text = c < row.cells.size() ? row.cells[c] : QString();
            writeParagraph(x, text, table.cellAlign, row.bold, row.sizePt, row.keepWithNext);
            x.writeEndElement();  // tc
        }
        x.writeEndElement();  // tr
    }
    x.writeEndElement();  // tbl
}

// Must come last in the body. Width and height are written as given: the landscape flag only adds
// the orientation and swaps nothing, so the page must already be wider than high.
void writeSection(QXmlStreamWriter& x, const DocxPage& page) {
    x.writeStartElement(kW, QStringLiteral("sectPr"));
    x.writeEmptyElement(kW, QStringLiteral("pgSz"));
    x.writeAttribute(kW, QStringLiteral("w"), num(page.widthPt));
    x.writeAttribute(kW, QStringLiteral("h"), num(page.heightPt));
    if (page.landscape) x.writeAttribute(kW, QStringLiteral("orient"), QStringLiteral("landscape"));
    x.writeEmptyElement(kW, QStringLiteral("pgMar"));
    x.writeAttribute(kW, QStringLiteral("top"), num(page.topPt));
    x.writeAttribute(kW, QStringLiteral("right"), num(page.rightPt));
    x.writeAttribute(kW, QStringLiteral("bottom"), num(page.bottomPt));
    x.writeAttribute(kW, QStringLiteral("left"), num(page.leftPt));
    x.writeAttribute(kW, QStringLiteral("header"), QStringLiteral("720"));
    x.writeAttribute(kW, QStringLiteral("footer"), QStringLiteral("720"));
    x.writeAttribute(kW, QStringLiteral("gutter"), QStringLiteral("0"));
    x.writeEndElement();
}

}  // namespace

// Works on UTF-16 units. Line breaks are dropped as well, being below 0x20, so text of several
// lines must be split into paragraphs before it gets here.
QString xmlSafeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        // A valid pair is copied whole and both units are passed over, so the test below meets
        // only surrogates without a partner.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += ch;
            out += text[++i];
            continue;
        }
        if (ch.isSurrogate()) continue;
        if (u < 0x20 && u != u'\t') continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        out += ch;
    }
    return out;
}

QByteArray documentXml(const DocxDocument& document) {
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    // Given before the root starts, so the declaration lands on the root element and the names
    // below it can use the prefix.
    x.writeNamespace(kW, QStringLiteral("w"));
    x.writeStartElement(kW, QStringLiteral("document"));
    x.writeStartElement(kW, QStringLiteral("body"));
    for (const DocxBlock& block : document.body) {
        if (const auto* p = std::get_if<DocxParagraph>(&block)) writeParagraph(x, p->text, p->align, p->bold, p->sizePt);
        else writeTable(x, std::get<DocxTable>(block));
    }
    // A body may not end with a table: the last paragraph also holds the page setup.
    if (document.body.empty() || std::holds_alternative<DocxTable>(document.body.back())) writeClosingParagraph(x);
    writeSection(x, document.page);
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

// Run and paragraph defaults come first, then one paragraph style. documentXml names no style, so
// its paragraphs take this default one, and a size of 0 there ends up as defaultSizePt here.
QByteArray stylesXml(const DocxDocument& document) {
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    x.writeNamespace(kW, QStringLiteral("w"));
    x.writeStartElement(kW, QStringLiteral("styles"));
    x.writeStartElement(kW, QStringLiteral("docDefaults"));
    x.writeStartElement(kW, QStringLiteral("rPrDefault"));
    x.writeStartElement(kW, QStringLiteral("rPr"));
    x.writeEmptyElement(kW, QStringLiteral("rFonts"));
    // Word picks one of four fonts by the kind of character; all get the same name, so Cyrillic
    // and Latin text match.
    for (const char* which : {"ascii", "hAnsi", "cs", "eastAsia"})
        x.writeAttribute(kW, QString::fromLatin1(which), document.fontName);
    writeVal(x, QStringLiteral("sz"), halfPoints(document.defaultSizePt));
    writeVal(x, QStringLiteral("szCs"), halfPoints(document.defaultSizePt));
    x.writeEmptyElement(kW, QStringLiteral("lang"));
    x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("ru-RU"));
    x.writeAttribute(kW, QStringLiteral("eastAsia"), QStringLiteral("ru-RU"));
    x.writeAttribute(kW, QStringLiteral("bidi"), QStringLiteral("ar-SA"));
    x.writeEndElement();  // rPr
    x.writeEndElement();  // rPrDefault
    x.writeStartElement(kW, QStringLiteral("pPrDefault"));
    x.writeStartElement(kW, QStringLiteral("pPr"));
    // Single lines, no space between paragraphs, as a plain new document has.
    x.writeEmptyElement(kW, QStringLiteral("spacing"));
    x.writeAttribute(kW, QStringLiteral("before"), QStringLiteral("0"));
    x.writeAttribute(kW, QStringLiteral("after"), QStringLiteral("0"));
    // With the auto rule the line counts in 240ths of a line, so 240 is single spacing.
    x.writeAttribute(kW, QStringLiteral("line"), QStringLiteral("240"));
    x.writeAttribute(kW, QStringLiteral("lineRule"), QStringLiteral("auto"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();  // docDefaults

    // Sets no font or size of its own, which lets the defaults above show through.
    x.writeStartElement(kW, QStringLiteral("style"));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("paragraph"));
    x.writeAttribute(kW, QStringLiteral("default"), QStringLiteral("1"));
    x.writeAttribute(kW, QStringLiteral("styleId"), QStringLiteral("Normal"));
    writeVal(x, QStringLiteral("name"), QStringLiteral("Normal"));
    x.writeEndElement();
    x.writeEndElement();  // styles
    x.writeEndDocument();
    return out;
}
