#pragma once
// One database of calibration records through Qt SQL: an SQLite file or a
// PostgreSQL server, the same schema in both, created when missing. A record
// goes in with its 34 values in one transaction, so a program killed in the
// middle leaves no half record.

#include "tuner/history/calibration_record.h"
#include "tuner/history/history_settings.h"

#include "common/result.h"

#include <QString>

class QSqlQuery;

namespace tuner {

// The schema this program writes; a database of a later one is refused.
inline constexpr int kHistorySchemaVersion = 1;

class HistoryDatabase {
public:
    static HistoryDatabase sqliteFile(const QString& path);
    static HistoryDatabase postgresServer(const HistorySettings& settings);
    ~HistoryDatabase();
    HistoryDatabase(HistoryDatabase&& other) noexcept;
    HistoryDatabase& operator=(HistoryDatabase&&) = delete;
    HistoryDatabase(const HistoryDatabase&) = delete;

    // Connects (if not connected) and creates the schema when missing.
    Result<> open();
    void close();
    // "PostgreSQL host:5432/workshop" or the file's path, for messages.
    QString description() const;

    // `pending`: kept here until the server takes it (see CalibrationHistory).
    // A record whose key is already in is left as it is.
    Result<> add(const CalibrationRecord& record, bool pending = false);
    // The records of one serial number (empty: those without one), newest first.
    Result<CalibrationRecords> recordsOf(const QString& serialNumber);
    Result<CalibrationRecords> pendingRecords();
    Result<> markHandedOver(const QString& key);

private:
    HistoryDatabase(QString driver, QString description);
    Result<> createSchema();
    QString beginWrite() const;
    static bool switchToWal(QSqlQuery& q);
    Result<CalibrationRecords> select(const QString& condition, const QString& value);

    QString connection_;  // Qt SQL connection name; empty after a move
    QString driver_;
    QString description_;
    bool schemaReady_ = false;
};

}  // namespace tuner
