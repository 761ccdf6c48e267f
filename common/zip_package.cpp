/*
 * Reads, edits and builds zip archives in memory with libzip. ZipPackage::fromBytes copies an
 * archive into a libzip buffer, opens it there and refuses repeated entry names; entry then
 * inflates one part at a time within the caller's bounds. replaceEntry and removeEntry only
 * register changes, which libzip carries out when finish closes the archive, and the result is
 * read back from the same buffer. zipParts takes the same last steps, starting from an empty
 * buffer.
 */
#include "common/zip_package.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

#include <zip.h>

namespace {

QString zipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

constexpr std::size_t kReadChunk = 256 * 1024;

QString megabytes(zip_uint64_t bytes) {
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// Why a part of `inflated` bytes (declared or counted so far) out of `packed`
// compressed ones is refused; nothing when it is within the bounds.
std::optional<QString> inflationFault(const ZipReading& reading, const QString& name, zip_uint64_t inflated,
                                      zip_uint64_t packed, bool declared) {
    const ZipBounds& b = reading.bounds;
    // A part of exactly maxPartBytes passes. The wording differs because a declared size is the
    // whole part, while a counted one is only what has come out so far.
    if (inflated > b.maxPartBytes) {
        return reading.damaged(QStringLiteral("часть %1 %2 %3 МБ, допустимо не больше %4 МБ")
                                   .arg(name,
                                        declared ? QStringLiteral("объявлена размером")
                                                 : QStringLiteral("распаковывается больше чем в"),
                                        megabytes(inflated), megabytes(b.maxPartBytes)));
    }
    // Parts up to ratioGrace are exempt from the ratio. The division drops the fraction: with a
    // limit of 100 and 1000 packed bytes, 100999 bytes give 100 and pass, while 101000 give 101
    // and are refused. A packed size of 0, which entry also passes when the size is unknown,
    // counts as 1 to avoid dividing by zero.
    if (inflated > b.ratioGrace && inflated / std::max<zip_uint64_t>(packed, 1) > b.maxInflateRatio) {
        return reading.damaged(
            QStringLiteral("часть %1 распаковывается из %2 байт в %3 МБ (больше чем в %4 раз)")
                .arg(name, QString::number(packed), megabytes(inflated), QString::number(b.maxInflateRatio)));
    }
    return std::nullopt;
}

// A name that two entries share (letter case aside, as part names match):
// one reader takes the first, another the last.
std::optional<QString> repeatedEntryName(zip_t* archive) {
    QSet<QString> seen;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) continue;
        const QString name = QString::fromUtf8(raw);
        const QString folded = name.toCaseFolded();
        // The later spelling is reported: for "A.xml" followed by "a.xml" the answer is "a.xml".
        if (seen.contains(folded)) return name;
        seen.insert(folded);
    }
    return std::nullopt;
}

// The bytes a buffer source holds (after an archive on it was closed).
Result<QByteArray> sourceBytes(zip_source_t* s) {
    if (zip_source_open(s) < 0) return Failure{zipErrorText(zip_source_error(s))};
    // The position at the end is the size; the source must be rewound before the read.
    zip_source_seek(s, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(s);
    zip_source_seek(s, 0, SEEK_SET);
    QByteArray bytes(size > 0 ? static_cast<qsizetype>(size) : 0, Qt::Uninitialized);
    const zip_int64_t got = size > 0 ? zip_source_read(s, bytes.data(), static_cast<zip_uint64_t>(size)) : 0;
    zip_source_close(s);
    // A negative size from zip_source_tell also fails here, since got stays 0; an empty source
    // passes and gives an empty array.
    if (got != size) return Failure{QStringLiteral("zip: short read of the archive")};
    return bytes;
}

}  // namespace

Result<std::unique_ptr<ZipPackage>> ZipPackage::fromBytes(const QByteArray& bytes, ZipReading reading) {
    std::unique_ptr<ZipPackage> package(new ZipPackage);
    package->reading_ = std::move(reading);
    // The archive is worked on in memory, in a buffer libzip owns: one of
    // the caller's given as it is was overrun when libzip 1.7.3 closed an
    // archive with a part replaced.
    zip_error_t error;
    zip_error_init(&error);
    package->source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The bytes count as taken in only when all of them are written and the write is committed;
    // until the commit the buffer still presents its old, empty content.
    if (package->source_ && (zip_source_begin_write(package->source_) < 0 ||
                             zip_source_write(package->source_, bytes.constData(),
                                              static_cast<zip_uint64_t>(bytes.size())) != bytes.size() ||
                             zip_source_commit_write(package->source_) < 0)) {
        zip_source_free(package->source_);
        package->source_ = nullptr;
        return Failure{QStringLiteral("zip: the archive is not taken in")};
    }
    if (package->source_) package->archive_ = zip_open_from_source(package->source_, 0, &error);
    if (!package->archive_) {
        const QString why = package->reading_.notArchive.arg(zipErrorText(&error));
        zip_error_fini(&error);
        // A failed open leaves the source with this code. It is freed here and the pointer
        // cleared, or the destructor would free it a second time.
        if (package->source_) zip_source_free(package->source_);
        package->source_ = nullptr;
        return Failure{why};
    }
    zip_error_fini(&error);
    // The archive lets go of its source on close; the new bytes are read from it afterwards.
    zip_source_keep(package->source_);
    if (const auto twice = repeatedEntryName(package->archive_))
        return Failure{package->reading_.damaged(
            QStringLiteral("часть %1 записана в архиве дважды, программы прочли бы разное").arg(*twice))};
    return package;
}

ZipPackage::~ZipPackage() {
    // Discarding drops the archive and any registered changes without writing them. After a
    // successful finish archive_ is null, and only the buffer reference is left to release.
    if (archive_) zip_discard(archive_);
    if (source_) zip_source_free(source_);
}

QString ZipPackage::archiveError() const {
    return QString::fromLocal8Bit(zip_strerror(archive_));
}

bool ZipPackage::hasEntry(const QString& name) const {
    return archive_ && zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

Result<QByteArray> ZipPackage::entry(const QString& name) const {
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) return Failure{reading_.noEntry.arg(name)};
    zip_stat_t st;
    zip_stat_init(&st);
    // The declared size is required, because the bounds check and the final length comparison both
    // depend on it.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE))
        return Failure{
            reading_.damaged(QStringLiteral("часть %1 не читается (%2)").arg(name, archiveError()))};
    // Nothing is allocated from a declared size before it is checked, and the
    // inflated bytes are counted as they come: the declared size may lie.
    const zip_uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (const auto why = inflationFault(reading_, name, st.size, packed, true)) return Failure{*why};
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return Failure{
            reading_.damaged(QStringLiteral("часть %1 не читается (%2)").arg(name, archiveError()))};
    QByteArray data;
    data.reserve(static_cast<qsizetype>(st.size));
    std::vector<char> chunk(kReadChunk);
    std::optional<QString> fault;
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
        if (got < 0) {
            fault = reading_.damaged(
                QStringLiteral("часть %1 не распаковывается (%2)")
                    .arg(name, QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(file)))));
            break;
        }
        if (got == 0) break;
        // The check counts the new chunk before it is appended, so data never grows past
        // maxPartBytes even when the stream runs on beyond its declared size.
        fault = inflationFault(reading_, name,
                               static_cast<zip_uint64_t>(data.size()) + static_cast<zip_uint64_t>(got),
                               packed, false);
        if (fault) break;
        data.append(chunk.data(), static_cast<qsizetype>(got));
    }
    // The loop is left by break, not return, so that the file is closed on the failing paths too.
    zip_fclose(file);
    if (!fault && static_cast<zip_uint64_t>(data.size()) != st.size)
        fault = reading_.damaged(
            QStringLiteral("часть %1 короче или длиннее, чем записано в оглавлении архива").arg(name));
    if (fault) return Failure{*fault};
    return data;
}

Result<> ZipPackage::replaceEntry(const QString& name, const QByteArray& data) {
    // The lookup ignores letter case, so a name differing only in case replaces the existing entry
    // instead of adding a second one that fromBytes would refuse on the next read.
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    // libzip reads these bytes only when the archive is closed, so the package keeps its own
    // array. The last argument 0 below tells libzip not to free them.
    replacements_.push_back(std::make_unique<QByteArray>(data));
    const QByteArray& kept = *replacements_.back();
    zip_source_t* source =
        zip_source_buffer(archive_, kept.constData(), static_cast<zip_uint64_t>(kept.size()), 0);
    if (!source) return Failure{archiveError()};
    const bool ok = index >= 0
                        ? zip_file_replace(archive_, static_cast<zip_uint64_t>(index), source, 0) == 0
                        : zip_file_add(archive_, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0;
    if (!ok) {
        // libzip takes over the source only on success; after a failure it still has to be freed
        // here.
        zip_source_free(source);
        return Failure{archiveError()};
    }
    return {};
}

Result<> ZipPackage::removeEntry(const QString& name) {
    const zip_int64_t index = zip_name_locate(archive_, name.toUtf8().constData(), ZIP_FL_NOCASE);
    // Removing an entry that is not there counts as success.
    if (index < 0) return {};
    if (zip_delete(archive_, static_cast<zip_uint64_t>(index)) != 0) return Failure{archiveError()};
    return {};
}

Result<QByteArray> ZipPackage::finish() {
    // A second call after a successful finish ends here, with an empty reason.
    if (!archive_) return Failure{QString()};
    // A failed close leaves the archive open, so archive_ keeps its value for the destructor to
    // discard. A successful close frees the handle, which is why it is cleared next.
    if (zip_close(archive_) != 0) return Failure{archiveError()};
    archive_ = nullptr;
    return sourceBytes(source_);
}

Result<QByteArray> zipParts(const std::vector<std::pair<QString, QByteArray>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) {
        const QString why = zipErrorText(&error);
        zip_error_fini(&error);
        return Failure{why};
    }
    // ZIP_TRUNCATE makes the archive start with no entries, whatever the source holds.
    zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        const QString why = zipErrorText(&error);
        zip_error_fini(&error);
        return Failure{why};
    }
    zip_error_fini(&error);
    // The archive lets go of its source on close; the bytes are read from it afterwards.
    zip_source_keep(target.get());

    for (const auto& [name, data] : parts) {
        // The part's bytes stay alive in `parts` until zip_close has read them.
        zip_source_t* s =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        // Adding without the overwrite flag fails when the name is already in the archive, so a
        // name given twice in parts fails the whole call.
        if (!s || zip_file_add(archive, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            if (s) zip_source_free(s);
            // The error text belongs to the archive, so it is copied before zip_discard frees it.
            const QString why = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            return Failure{why};
        }
    }
    // Compression and writing happen here, so their errors appear only now. The archive is still
    // open after a failure and must be discarded.
    if (zip_close(archive) < 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        return Failure{why};
    }

    return sourceBytes(target.get());
}
