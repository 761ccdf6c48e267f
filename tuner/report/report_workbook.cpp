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
    return info.absoluteDir().filePath(QStringLiteral(".~lock.") + info.fileName() + u'#');
}

std::optional<QString> reportLockRefusal(const QString& path) {
    const QString lock = lockFilePath(path);
    if (!QFileInfo::exists(lock)) return std::nullopt;
    return QString::fromUtf8(kLockedReportText) +
           QStringLiteral("«%1» (файл блокировки «%2»). Закройте отчет в той программе и повторите.")
               .arg(QFileInfo(path).fileName(), QFileInfo(lock).fileName());
}

bool isWholeRefusal(const QString& message) {
    return message.startsWith(QString::fromUtf8(kDamagedReportText)) ||
           message.startsWith(QString::fromUtf8(kLockedReportText));
}

WorkbookOpen openReportWorkbook(const QString& path, const QString& spreadsheetProgram) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (const auto locked = reportLockRefusal(path)) return {nullptr, *locked};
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
