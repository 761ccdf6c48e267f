#pragma once
// An .xlsx container worked on as a private copy in a temporary folder: entries
// read by name, some replaced or removed, and the new archive returned as bytes
// (the caller decides where they go). Entries that are not touched keep their
// compressed data as it was.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

struct zip;

namespace tuner {

class ZipPackage {
public:
    static std::unique_ptr<ZipPackage> fromBytes(const QByteArray& bytes, QString* error);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Entry names match without regard to letter case, as package part names do.
    bool hasEntry(const QString& name) const;
    std::optional<QByteArray> entry(const QString& name, QString* error) const;
    bool replaceEntry(const QString& name, const QByteArray& data, QString* error);
    bool removeEntry(const QString& name, QString* error);
    // The archive with the changes; the package cannot be used afterwards.
    std::optional<QByteArray> finish(QString* error);

private:
    ZipPackage() = default;
    QString archiveError() const;

    std::unique_ptr<QTemporaryDir> folder_;  // t17k-report-<pid>-…
    QString copyPath_;
    std::vector<std::unique_ptr<QByteArray>> replacements_;  // read by libzip at finish
    zip* archive_ = nullptr;
};

}  // namespace tuner
