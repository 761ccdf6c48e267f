/*
 * Edits a .xls through an XlsxWorkbook opened on a temporary copy. open() checks the file's size
 * and kind, converts it into the work folder and opens the result. save() stores that copy,
 * converts it back and replaces the report with the bytes. The cell methods go straight to the
 * inner book, so they need an open one, and the work folder must last as long as that book.
 */
#include "tuner/report/xls_workbook.h"

#include "common/atomic_file.h"
#include "common/office_conversion.h"
#include "common/work_folder.h"
#include "tuner/report/legacy_workbook.h"
#include "tuner/report/report_limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tuner {

namespace {

inline constexpr const char* kXlsxTarget = "xlsx";
// The part after the colon names the LibreOffice export filter.
inline constexpr const char* kXlsTarget = "xls:MS Excel 97";

}  // namespace

Result<std::unique_ptr<XlsWorkbook>> XlsWorkbook::open(const QString& path, const QString& program) {
    if (!QFileInfo(path).isFile()) return Failure{QStringLiteral("файл не найден")};
    {
        // Checked here, before the spreadsheet program spends memory on it.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Failure{QStringLiteral("не удалось прочитать файл: %1").arg(file.errorString())};
        if (file.size() > kMaxReportFileBytes)
            return Failure{damagedReport(QStringLiteral("файл занимает %1 МБ, допустимо не больше %2 МБ")
                                             .arg(file.size() / (1024 * 1024))
                                             .arg(kMaxReportFileBytes / (1024 * 1024)))};
        // The read is capped as well, so a file that grows after the size check still cannot fill
        // the memory.
        if (!isLegacyWorkbook(file.read(kMaxReportFileBytes)))
            return Failure{QStringLiteral("файл не является книгой Excel (.xls)")};
    }
    // The constructor is private, which rules out std::make_unique. The file checked above is
    // closed by now and is not held open during the conversion.
    std::unique_ptr<XlsWorkbook> book(new XlsWorkbook);
    // Made absolute, so a later save() does not depend on the current folder.
    book->path_ = QFileInfo(path).absoluteFilePath();
    book->program_ = program;
    book->work_ = makeWorkFolder(QStringLiteral("xls"));
    if (!book->work_->isValid()) return Failure{QStringLiteral("не удалось создать временную папку")};
    const QString inFolder = book->work_->filePath(QStringLiteral("in"));
    QDir().mkpath(inFolder);
    const Result<QString> converted =
        convertWorkbook(program, book->path_, QString::fromLatin1(kXlsxTarget), inFolder);
    if (!converted) return Failure{converted.error()};
    book->convertedPath_ = *converted;
    auto opened = XlsxWorkbook::open(*converted);
    if (!opened) return Failure{opened.error()};
    book->book_ = std::move(*opened);
    return book;
}

void XlsWorkbook::setCellText(int row, const QString& text) {
    book_->setCellText(row, text);
    dirty_ = true;
}

Result<> XlsWorkbook::save() {
    if (!book_) return Failure{QStringLiteral("книга уже закрыта")};
    // Without an edit the report is spared a needless trip through the converter.
    if (!dirty_) return {};
    // This changes the temporary copy, so a failure here or in the conversion leaves the report
    // untouched.
    if (const Result<> edited = book_->save(); !edited) return edited;
    const QString outFolder = work_->filePath(QStringLiteral("out"));
    QDir().mkpath(outFolder);
    const Result<QString> converted =
        convertWorkbook(program_, convertedPath_, QString::fromLatin1(kXlsTarget), outFolder);
    if (!converted) return Failure{QStringLiteral("не удалось сохранить книгу: %1").arg(converted.error())};

    QFile result(*converted);
    if (!result.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("не удалось сохранить книгу: %1").arg(result.errorString())};
    const QByteArray bytes = result.readAll();
    // Asked again because another program may have opened the report since open(). The refusal is
    // returned unwrapped, so isWholeRefusal() still recognises it.
    if (const Result<> unlocked = reportLockRefusal(path_); !unlocked) return unlocked;
    if (const auto saved = saveFileAtomically(path_, bytes, SaveFallback::InPlace); !saved)
        return Failure{QStringLiteral("не удалось сохранить книгу: %1").arg(saved.error())};
    // Cleared once the report itself is replaced, so a failed save is not taken for a finished one
    // next time.
    dirty_ = false;
    return {};
}

void XlsWorkbook::close() {
    // The inner book is closed before the folder holding its file is deleted.
    if (book_) book_->close();
    book_.reset();
    work_.reset();
}

}  // namespace tuner
