#include "tuner/report/report_workbook.h"

#include "tuner/report/spreadsheet_program.h"
#include "tuner/report/xls_workbook.h"
#include "tuner/report/xlsx_workbook.h"

#include <QFileInfo>

namespace tuner {

WorkbookOpen openReportWorkbook(const QString& path, const QString& spreadsheetProgram) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString why;
    if (suffix == u"xlsx") {
        auto book = XlsxWorkbook::open(path, &why);
        if (book) return {std::move(book), QString()};
        return {nullptr, why};
    }
    if (suffix == u"xls") {
        const ProgramLookup program = locateSpreadsheetProgram(spreadsheetProgram);
        if (program.program.isEmpty()) return {nullptr, program.error};
        auto book = XlsWorkbook::open(path, program.program, &why);
        if (book) return {std::move(book), QString()};
        return {nullptr, why};
    }
    return {nullptr, QStringLiteral("отчет должен быть книгой .xls или .xlsx")};
}

}  // namespace tuner
