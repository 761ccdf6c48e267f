#pragma once
// Zip containers through libzip, the one wrapper: a new archive of named parts
// (the protocol's .docx), and an archive worked on in memory (the report
// workbook's .xlsx): entries read by name within
// bounds, some replaced or removed, and the new archive returned as bytes (the
// caller decides where they go). Entries that are not touched keep their
// compressed data as it was.

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct zip;
struct zip_source;
using zip_source_t = struct zip_source;

// A zip archive in memory of the named parts, in the given order.
Result<QByteArray> zipParts(const std::vector<std::pair<QString, QByteArray>>& parts);

// How much a part may inflate: a part larger than maxPartBytes, or one past
// ratioGrace bytes that inflates more than maxInflateRatio times its
// compressed size, is refused before it takes the memory.
struct ZipBounds {
    std::uint64_t maxPartBytes;
    std::uint64_t maxInflateRatio;
    std::uint64_t ratioGrace;
};

// The bounds, and the caller's words for its file.
struct ZipReading {
    ZipBounds bounds;
    QString notArchive;                                     // "%1": libzip's reason
    QString noEntry;                                        // "%1": the entry's name
    std::function<QString(const QString& detail)> damaged;  // a damaged or oversized part
};

class ZipPackage {
public:
    static Result<std::unique_ptr<ZipPackage>> fromBytes(const QByteArray& bytes, ZipReading reading);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Entry names match without regard to letter case, as package part names do.
    bool hasEntry(const QString& name) const;
    Result<QByteArray> entry(const QString& name) const;
    Result<> replaceEntry(const QString& name, const QByteArray& data);
    Result<> removeEntry(const QString& name);
    // The archive with the changes; the package cannot be used afterwards.
    Result<QByteArray> finish();

private:
    ZipPackage() = default;
    QString archiveError() const;

    ZipReading reading_;
    QByteArray original_;                                    // read by libzip until finish
    zip_source_t* source_ = nullptr;                         // the archive's bytes, the new ones after finish
    std::vector<std::unique_ptr<QByteArray>> replacements_;  // read by libzip at finish
    zip* archive_ = nullptr;
};
