#pragma once
// The XML of one .xlsx worksheet as far as the report needs it: the texts of
// column 1 and a rewrite that sets cells of column 1 and copies everything else.

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace tuner {

// A formula of column 1 that other cells depend on: a shared formula's master
// (the cells of its range hold only a reference to it) or an array formula
// over more than one cell.
struct FormulaBlock {
    int firstRow = 0;  // the master's row
    int lastRow = 0;
    bool array = false;
    QString ref;  // as written, e.g. "A21:A30"
};

struct SheetColumn1 {
    std::map<int, QString> texts;  // row number (from 1) -> cell value as text
    int lastRow = 0;               // last row holding a cell or a row record; 0: empty sheet
    std::vector<FormulaBlock> formulaBlocks;
};

// The strings of xl/sharedStrings.xml in order (rich runs joined, phonetic
// hints left out). A failure with the reason on broken XML.
Result<QStringList> readSharedStrings(const QByteArray& xml);

// Column 1 of a worksheet; shared strings resolved, numbers with a decimal comma,
// booleans as "True"/"False", formulas by their cached result.
Result<SheetColumn1> readSheetColumn1(const QByteArray& xml, const QStringList& sharedStrings);

// A failure saying why column 1 of the row cannot be replaced without breaking
// a formula block (the shared formula's master itself, or any cell of an array
// formula); a success when nothing is in the way.
Result<> formulaBlockInTheWay(const SheetColumn1& sheet, int row);

struct SheetRewrite {
    QByteArray xml;
    bool droppedFormula = false;  // a replaced cell held a formula
};

// The worksheet with the given cells of column 1 set to text (inline strings,
// the cell's style kept), rows created where missing, the dimension widened.
// Every other element, attribute and text is copied.
Result<SheetRewrite> rewriteSheetColumn1(const QByteArray& xml, const std::map<int, QString>& texts);

// "A" -> 1, "AB" -> 28 from a reference such as "AB12"; 0 when it has no
// letters, -1 past the last column (16384, "XFD").
int columnOfReference(const QString& reference);
// 12 from "AB12"; 0 when it has no digits, -1 when the digits are not a row of
// the grid (1..1048576).
int rowOfReference(const QString& reference);

}  // namespace tuner
