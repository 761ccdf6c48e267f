#pragma once
// A small word-processing document: a page, paragraphs and tables, written as
// the main part of an Office Open XML package (word/document.xml). Only what
// the test protocol needs.

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

// Lengths are in points; the XML wants twentieths of a point.
inline constexpr int twips(double points) { return static_cast<int>(points * 20.0 + 0.5); }

enum class DocxAlign { Left, Centre };

struct DocxPage {
    bool landscape = true;
    double widthPt = 841.9;   // A4, as laid on the table
    double heightPt = 595.3;
    double leftPt = 72, rightPt = 72, topPt = 72, bottomPt = 72;
};

struct DocxParagraph {
    QString text;
    DocxAlign align = DocxAlign::Left;
    bool bold = false;
    double sizePt = 0;  // 0: the document's default size
};

struct DocxTableRow {
    std::vector<QString> cells;
    bool bold = false;
    double sizePt = 0;  // 0: no size of its own
    bool keepWithNext = false;  // stays on the page of the row after it
};

struct DocxTable {
    std::vector<double> columnWidthsPt;
    std::vector<DocxTableRow> rows;
    DocxAlign cellAlign = DocxAlign::Centre;
    double cellSideMarginPt = 3;  // left and right inner margin of every cell
};

using DocxBlock = std::variant<DocxParagraph, DocxTable>;

struct DocxDocument {
    DocxPage page;
    QString fontName = QStringLiteral("Times New Roman");
    double defaultSizePt = 12;
    std::vector<DocxBlock> body;
};

// word/document.xml of the document.
QByteArray documentXml(const DocxDocument& document);
// word/styles.xml: the default font, size, language and a plain paragraph.
QByteArray stylesXml(const DocxDocument& document);

// Characters XML 1.0 cannot carry are dropped (control characters other than
// the tab, unpaired surrogates, U+FFFE and U+FFFF); a memo line may hold them.
QString xmlSafeText(const QString& text);
