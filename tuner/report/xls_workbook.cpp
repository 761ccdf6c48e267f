#include "tuner/report/xls_workbook.h"

#include "common/atomic_file.h"
#include "common/work_folder.h"
#include "tuner/report/legacy_workbook.h"
#include "tuner/report/report_limits.h"
#include "common/office_conversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tuner {

namespace {

inline constexpr const char* kXlsxTarget = "xlsx";
inline constexpr const char* kXlsTarget = "xls:MS Excel 97";

}  // namespace

std::unique_ptr<XlsWorkbook> XlsWorkbook::open(const QString& path, const QString& program, QString* error) {
    auto fail = [&](const QString& message) -> std::unique_ptr<XlsWorkbook> {
        if (error) *error = message;
        return nullptr;
    };
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("файл не найден"));
    {
        // Checked here, before the spreadsheet program spends memory on it.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("не удалось прочитать файл: %1").arg(file.errorString()));
        if (file.size() > kMaxReportFileBytes)
            return fail(damagedReport(QStringLiteral("файл занимает %1 МБ, допустимо не больше %2 МБ")
                                          .arg(file.size() / (1024 * 1024))
                                          .arg(kMaxReportFileBytes / (1024 * 1024))));
        if (!isLegacyWorkbook(file.read(kMaxReportFileBytes)))
            return fail(QStringLiteral("файл не является книгой Excel (.xls)"));
    }
    std::unique_ptr<XlsWorkbook> book(new XlsWorkbook);
    book->path_ = QFileInfo(path).absoluteFilePath();
    book->program_ = program;
    book->work_ = makeWorkFolder(QStringLiteral("xls"));
    if (!book->work_->isValid()) return fail(QStringLiteral("не удалось создать временную папку"));
    const QString inFolder = book->work_->filePath(QStringLiteral("in"));
    QDir().mkpath(inFolder);
    const Conversion converted =
        convertWorkbook(program, book->path_, QString::fromLatin1(kXlsxTarget), inFolder);
    if (converted.output.isEmpty()) return fail(converted.error);
    book->convertedPath_ = converted.output;
    QString why;
    book->book_ = XlsxWorkbook::open(converted.output, &why);
    if (!book->book_) return fail(why);
    return book;
}

void XlsWorkbook::setCellText(int row, const QString& text) {
    book_->setCellText(row, text);
    dirty_ = true;
}

WorkbookResult XlsWorkbook::save() {
    if (!book_) return WorkbookResult::failure(QStringLiteral("книга уже закрыта"));
    if (!dirty_) return WorkbookResult::success();
    const WorkbookResult edited = book_->save();
    if (!edited.ok) return edited;
    const QString outFolder = work_->filePath(QStringLiteral("out"));
    QDir().mkpath(outFolder);
    const Conversion converted =
        convertWorkbook(program_, convertedPath_, QString::fromLatin1(kXlsTarget), outFolder);
    if (converted.output.isEmpty())
        return WorkbookResult::failure(QStringLiteral("не удалось сохранить книгу: %1").arg(converted.error));

    QFile result(converted.output);
    if (!result.open(QIODevice::ReadOnly))
        return WorkbookResult::failure(
            QStringLiteral("не удалось сохранить книгу: %1").arg(result.errorString()));
    const QByteArray bytes = result.readAll();
    if (const auto locked = reportLockRefusal(path_)) return WorkbookResult::failure(*locked);
    if (const auto saved = saveFileAtomically(path_, bytes, SaveFallback::InPlace); !saved)
        return WorkbookResult::failure(QStringLiteral("не удалось сохранить книгу: %1").arg(saved.error()));
    dirty_ = false;
    return WorkbookResult::success();
}

void XlsWorkbook::close() {
    if (book_) book_->close();
    book_.reset();
    work_.reset();
}

}  // namespace tuner
