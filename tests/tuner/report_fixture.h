#pragma once
// Report workbooks for the report tests, made by LibreOffice from a flat
// OpenDocument text written here: sheet "Отчет" with styled cells, numbers and
// a formula, "Конец теста" in row 20 (or not at all) and old texts in rows 21
// and 22; a second sheet "Данные" with its own "Конец теста" and a formula.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include "support/test_files.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace report_test {

inline constexpr int kEndOfTestRow = 20;

// LibreOffice on PATH; empty when it is not installed.
QString officeProgram();
inline constexpr const char* kNoOfficeHint =
    "LibreOffice is not installed: run scripts/setup.sh (libreoffice-calc-nogui) to run the report tests";

// The flat OpenDocument text of the fixture.
QByteArray fixtureFods(bool withEndOfTest);

// Converts with LibreOffice headless (its own profile); returns the output path
// or an empty string. target: "xlsx", "xls:MS Excel 97", ...
QString convertWith(const QString& input, const QString& target, const QString& outFolder);

// A fixture workbook in `folder`: suffix "xlsx" or "xls".
QString makeReport(const QString& folder, const QString& suffix, bool withEndOfTest);

// Every sheet as CSV rows (UTF-8, comma), by sheet name.
std::map<QString, QStringList> sheetsAsCsv(const QString& workbook, const QString& scratchFolder);

// /usr/bin/python3 with openpyxl, used to read the workbooks independently.
bool pythonWithOpenpyxl();
inline constexpr const char* kNoPythonHint =
    "/usr/bin/python3 with openpyxl is missing: run scripts/setup.sh (python3-openpyxl) to run this test";

// Runs /usr/bin/python3 with a script and arguments; stdout, or a null array on failure.
QByteArray runPython(const QString& script, const QStringList& args, QString* error = nullptr);

// Uncompressed content of every zip entry by name, read with Python's zipfile.
std::map<QString, QByteArray> zipEntries(const QString& path);

// A one-sheet .xlsx written by Python's zipfile around the given <sheetData>
// content; the workbook part may get extra XML (e.g. a <calcPr/>) after <sheets>.
bool makeSheetXlsx(const QString& path, const QByteArray& sheetData, const QByteArray& workbookExtra = {});
// <row r="ROW"><c r="A<ROW>" t="inlineStr"><is><t>TEXT</t></is></c></row>
QByteArray textRow(int row, const QString& text);

}  // namespace report_test
