/*
 * Picks the workbook class by the report's suffix and hands it back behind the common interface,
 * provided that no lock file stands beside the report. Refusals travel as plain strings, and
 * isWholeRefusal() tells them from bare reasons by their opening words.
 */
#include "tuner/report/report_workbook.h"

#include "common/office_conversion.h"
#include "tuner/report/report_limits.h"
#include "tuner/report/xls_workbook.h"
#include "tuner/report/xlsx_workbook.h"

#include <QDir>
#include <QFileInfo>

namespace tuner {

QString lockFilePath(const QString& path) {
    const QFileInfo info(path);
    // Built from the absolute folder, so a relative path works too: /r/a.xlsx gives
    // /r/.~lock.a.xlsx#.
    return info.absoluteDir().filePath(QStringLiteral(".~lock.") + info.fileName() + u'#');
}

Result<> reportLockRefusal(const QString& path) {
    const QString lock = lockFilePath(path);
    if (!QFileInfo::exists(lock)) return {};
    return Failure{QString::fromUtf8(kLockedReportText) +
                   QStringLiteral("«%1» (файл блокировки «%2»). Закройте отчет в той программе и повторите.")
                       .arg(QFileInfo(path).fileName(), QFileInfo(lock).fileName())};
}

bool isWholeRefusal(const QString& message) {
    // The opening words must still be at the very start, so a layer that passes such a refusal on
    // must not put text before it.
    return message.startsWith(QString::fromUtf8(kDamagedReportText)) ||
           message.startsWith(QString::fromUtf8(kLockedReportText));
}

namespace {

// The opened book as the one type every caller holds.
template <class Book>
Result<std::unique_ptr<ReportWorkbook>> asReportWorkbook(Result<std::unique_ptr<Book>> opened) {
    if (!opened) return Failure{opened.error()};
    // Ownership moves to the base pointer, whose virtual destructor later deletes the right class.
    return std::unique_ptr<ReportWorkbook>(std::move(opened).value());
}

}  // namespace

Result<std::unique_ptr<ReportWorkbook>> openReportWorkbook(const QString& path,
                                                           const QString& spreadsheetProgram) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Comes before the choice of class, so a locked .xls costs no conversion.
    if (const Result<> unlocked = reportLockRefusal(path); !unlocked) return Failure{unlocked.error()};
    if (suffix == u"xlsx") return asReportWorkbook(XlsxWorkbook::open(path));
    if (suffix == u"xls") {
        const Result<QString> program = locateSpreadsheetProgram(spreadsheetProgram);
        if (!program) return Failure{program.error()};
        return asReportWorkbook(XlsWorkbook::open(path, *program));
    }
    return Failure{QStringLiteral("отчет должен быть книгой .xls или .xlsx")};
}

}  // namespace tuner
