/*
 * Lets libzip edit an archive on disk while callers deal only in bytes. fromBytes writes the input
 * to a temporary file and opens it; lookups, replacements and removals then go through that one
 * open handle, and the file itself changes only when finish closes the archive and reads the
 * result back. An operation that fails returns false, null or an empty optional, and the error
 * pointer may be null where the caller wants no text.
 */
#include "tuner/report/zip_package.h"

#include <QFile>

#include <zip.h>

namespace tuner {

namespace {

QString zipErrorText(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

}  // namespace

std::unique_ptr<ZipPackage> ZipPackage::fromBytes(const QByteArray& bytes, QString* error) {
    std::unique_ptr<ZipPackage> package(new ZipPackage);
    if (!package->folder_.isValid()) {
        if (error) *error = QStringLiteral("не удалось создать временную папку");
        return nullptr;
    }
    package->copyPath_ = package->folder_.filePath(QStringLiteral("book.zip"));
    QFile copy(package->copyPath_);
    // The flush pushes buffered bytes out now, so a full disk is reported here and not as a
    // puzzling libzip error.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush()) {
        if (error) *error = copy.errorString();
        return nullptr;
    }
    copy.close();
    int code = 0;
    package->archive_ = zip_open(QFile::encodeName(package->copyPath_).constData(), 0, &code);
    if (!package->archive_) {
        zip_error_t zerr;
        zip_error_init_with_code(&zerr, code);
        if (error) *error = QStringLiteral("файл не является книгой .xlsx (%1)").arg(zipErrorText(&zerr));
        zip_error_fini(&zerr);
        return nullptr;
    }
    return package;
}

// An archive still open here was not finished, so its pending changes are dropped. The body runs
// before the members are destroyed, so libzip lets go of the file and the buffers first.
ZipPackage::~ZipPackage() {
    if (archive_) zip_discard(archive_);
}

QString ZipPackage::archiveError() const { return QString::fromLocal8Bit(zip_strerror(archive_)); }

bool ZipPackage::hasEntry(const QString& name) const {
    return archive_ && zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

std::optional<QByteArray> ZipPackage::entry(const QString& name, QString* error) const {
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        if (error) *error = QStringLiteral("в книге нет части %1").arg(name);
        return std::nullopt;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // The size decides the allocation below, so an entry without a valid one is refused.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        if (error) *error = archiveError();
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        if (error) *error = archiveError();
        return std::nullopt;
    }
    QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, data.data(), st.size);
    zip_fclose(file);
    // A short read counts as damage: 900 bytes from an entry stated as 1000 give an error, not a
    // truncated part.
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
        if (error) *error = QStringLiteral("часть %1 книги повреждена").arg(name);
        return std::nullopt;
    }
    return data;
}

bool ZipPackage::replaceEntry(const QString& name, const QByteArray& data, QString* error) {
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    // libzip neither copies nor frees this buffer (the last argument is 0) and reads it at
    // zip_close, so the bytes must live until finish.
    replacements_.push_back(std::make_unique<QByteArray>(data));
    const QByteArray& kept = *replacements_.back();
    zip_source_t* source = zip_source_buffer(archive_, kept.constData(), static_cast<zip_uint64_t>(kept.size()), 0);
    if (!source) {
        if (error) *error = archiveError();
        return false;
    }
    const bool ok = index >= 0
                        ? zip_file_replace(archive_, static_cast<zip_uint64_t>(index), source, 0) == 0
                        : zip_file_add(archive_, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0;
    if (!ok) {
        // libzip takes over the source only on success; after a failure it is still ours to free.
        zip_source_free(source);
        if (error) *error = archiveError();
        return false;
    }
    return true;
}

bool ZipPackage::removeEntry(const QString& name, QString* error) {
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    // An absent entry counts as removed.
    if (index < 0) return true;
    if (zip_delete(archive_, static_cast<zip_uint64_t>(index)) != 0) {
        if (error) *error = archiveError();
        return false;
    }
    return true;
}

std::optional<QByteArray> ZipPackage::finish(QString* error) {
    if (!archive_) return std::nullopt;
    if (zip_close(archive_) != 0) {
        if (error) *error = archiveError();
        return std::nullopt;
    }
    // zip_close has freed the handle. Clearing it keeps the destructor from discarding it again
    // and makes a second finish return nothing.
    archive_ = nullptr;
    QFile result(copyPath_);
    if (!result.open(QIODevice::ReadOnly)) {
        if (error) *error = result.errorString();
        return std::nullopt;
    }
    return result.readAll();
}

}  // namespace tuner
