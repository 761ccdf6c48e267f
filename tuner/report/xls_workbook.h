#pragma once
// A .xls report, handled through the spreadsheet program: converted to a
// temporary .xlsx when opened, edited there, converted back ("MS Excel 97") when
// saved; the report is replaced only by a complete converted file.

#include "tuner/report/report_workbook.h"
#include "tuner/report/xlsx_workbook.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tuner {

class XlsWorkbook : public ReportWorkbook {
public:
    // program: the spreadsheet program's full path (locateSpreadsheetProgram()).
    static Result<std::unique_ptr<XlsWorkbook>> open(const QString& path, const QString& program);

    int lastUsedRow() const override { return book_->lastUsedRow(); }
    int firstRowWithText(const QString& text) const override { return book_->firstRowWithText(text); }
    int gridRows() const override { return kXlsMaxRows; }
    QString cellText(int row) const override { return book_->cellText(row); }
    void setCellText(int row, const QString& text) override;
    Result<> save() override;
    void close() override;

private:
    XlsWorkbook() = default;

    QString path_;
    QString program_;
    std::unique_ptr<QTemporaryDir> work_;
    QString convertedPath_;
    std::unique_ptr<XlsxWorkbook> book_;
    bool dirty_ = false;
};

}  // namespace tuner
