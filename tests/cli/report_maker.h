#pragma once
// A tuning report for the report tests: "Конец теста" (or another marker) in
// row 5 of column 1, old texts below it, a second column; made by
// /usr/bin/python3 with openpyxl, and for .xls converted by LibreOffice.

#include <QString>

// LibreOffice's program; empty when it is not installed.
QString office();
// The report "отчет.<suffix>" in folder; empty when it could not be made.
QString makeReport(const QString& folder, const QString& suffix,
                   const QString& marker = QStringLiteral("Конец теста"));
