#pragma once
// A .xlsx report edited in place: only the active sheet's XML is rewritten
// (cells as inline strings, so the shared strings stay untouched); every other
// part of the package is kept byte for byte.

#include "tuner/report/report_limits.h"
#include "tuner/report/report_workbook.h"
#include "tuner/report/xlsx_sheet_xml.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>

namespace tuner {

class XlsxWorkbook : public ReportWorkbook {
public:
    static Result<std::unique_ptr<XlsxWorkbook>> open(const QString& path);
    // The workbook of a file's bytes; path is where save() writes.
    static Result<std::unique_ptr<XlsxWorkbook>> fromBytes(const QString& path, const QByteArray& bytes);

    int lastUsedRow() const override;
    int firstRowWithText(const QString& text) const override;
    int gridRows() const override { return kXlsxMaxRows; }
    QString cellText(int row) const override;
    void setCellText(int row, const QString& text) override;
    Result<> save() override;
    void close() override;

    // Package name of the active sheet's part, e.g. "xl/worksheets/sheet1.xml".
    QString sheetPart() const { return sheetPart_; }

    // The package with the edits as save() writes it; nothing is written.
    struct EditedPackage {
        QByteArray bytes;
        QByteArray sheetXml;
        bool droppedFormula = false;
    };
    Result<EditedPackage> editedPackage() const;

private:
    XlsxWorkbook() = default;

    QString path_;
    QByteArray fileBytes_;  // the file as opened
    QString sheetPart_;
    QString workbookPart_;
    QString relsPart_;       // relationships of the workbook part
    QString calcChainPart_;  // empty when the workbook has none
    QString calcChainRelTarget_;
    QByteArray sheetXml_;
    QStringList sharedStrings_;
    SheetColumn1 column_;
    std::map<int, QString> edits_;
    bool open_ = false;
};

}  // namespace tuner
