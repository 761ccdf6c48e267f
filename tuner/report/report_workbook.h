#pragma once
// The report workbook, with exactly what the tuning tool does to it: open, read
// a cell of column 1 of the active sheet as text, set such a cell to a text,
// save, close. Open a .xlsx or a .xls with openReportWorkbook().
//
// Edits stay in memory until save(); save() replaces the file only once the
// whole new file has been made, so a failure leaves the report as it was.

#include "common/result.h"

#include <QString>
#include <memory>

namespace tuner {

class ReportWorkbook {
public:
    virtual ~ReportWorkbook() = default;
    // Last row of the active sheet holding a cell or a row record; 0 when empty.
    virtual int lastUsedRow() const = 0;
    // The first row whose column 1 reads exactly `text`; 0 when none does. Only
    // the rows the sheet holds are looked at.
    virtual int firstRowWithText(const QString& text) const = 0;
    // The last row the format has room for (1048576 in .xlsx, 65536 in .xls).
    virtual int gridRows() const = 0;
    // Column 1 of the row (from 1) as text; "" for an empty or missing cell.
    virtual QString cellText(int row) const = 0;
    // Sets column 1 of the row to a text cell (the cell's style stays).
    virtual void setCellText(int row, const QString& text) = 0;
    // A failure's message is for the user, in Russian.
    virtual Result<> save() = 0;
    // Drops unsaved edits and temporary files; the object is unusable afterwards.
    virtual void close() = 0;
};

// The other program's lock beside the report: LibreOffice keeps ".~lock.NAME#"
// while it has the file open, and saves its own copy over ours afterwards.
QString lockFilePath(const QString& path);
inline constexpr const char* kLockedReportText = "Отчет открыт в другой программе: ";
// A failure with the refusal while the lock exists; a success when the report
// is free.
Result<> reportLockRefusal(const QString& path);

// A refusal that is a whole message of its own (damaged, locked) rather than a
// reason to put after the file name.
bool isWholeRefusal(const QString& message);

// By the file's suffix (letter case ignored): .xlsx is edited directly, .xls
// through the spreadsheet program (LibreOffice; spreadsheetProgram as given to
// locateSpreadsheetProgram(), empty: the setting or PATH).
Result<std::unique_ptr<ReportWorkbook>> openReportWorkbook(const QString& path,
                                                           const QString& spreadsheetProgram = QString());

}  // namespace tuner
