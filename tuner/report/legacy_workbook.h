#pragma once
// What a .xls report must be before the spreadsheet program is given it: an
// Excel 97..2003 (or Excel 5) workbook, that is a compound file whose
// directory holds a "Workbook" (or "Book") stream. Anything else under the
// .xls name (a flat OpenDocument sheet, HTML, a zip) would be loaded by the
// program as whatever it is, with whatever that costs.

#include <QByteArray>

namespace tuner {

bool isLegacyWorkbook(const QByteArray& fileBytes);

}  // namespace tuner
