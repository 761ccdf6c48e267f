#pragma once
// One connection to the ledger through Qt SQL: the SQLite file or the
// PostgreSQL server, the same schema in both, made or brought up to date when
// opened. A record goes in with everything it holds in one transaction, so a
// program killed in the middle leaves no half record. A connection belongs to
// the thread that made it.

#include "ledger/ledger_records.h"
#include "ledger/ledger_settings.h"

#include "common/result.h"

#include <QByteArray>
#include <QString>

class QSqlQuery;

namespace ledger {

// Why the last call failed, for the callers that answer differently.
enum class LedgerFault {
    None,
    NoDriver,     // the Qt SQL driver package is missing
    Unreachable,  // no connection (host away, time-out, file cannot be opened)
    Refused,      // the server answered and said no (login, database, permissions)
    Other,
};

class LedgerDatabase {
public:
    static LedgerDatabase sqliteFile(const QString& path);
    static LedgerDatabase postgresServer(const LedgerSettings& settings);
    // A ledger file's bytes, read in memory: a copy nobody else opens, so
    // nothing waits for another program, and nothing goes back to a file.
    static LedgerDatabase sqliteImage(const QByteArray& fileBytes);
    ~LedgerDatabase();
    LedgerDatabase(LedgerDatabase&& other) noexcept;
    LedgerDatabase& operator=(LedgerDatabase&&) = delete;
    LedgerDatabase(const LedgerDatabase&) = delete;

    // Connects (if not connected) and makes or migrates the schema.
    Result<> open();
    void close();
    bool isServer() const;
    // "PostgreSQL host:5432/workshop" or the file's path, for messages.
    QString description() const;
    LedgerFault lastFault() const { return fault_; }
    // The connection to the server is encrypted (SSL).
    bool encrypted();

    // `pending`: kept here until the server has it. A record whose key is
    // already in is left as it is.
    Result<> add(const CalibrationRecord& record, bool pending = false);
    Result<> add(const ProgrammingRecord& record, bool pending = false);
    // The records of one serial number (empty: those without one), newest first.
    Result<CalibrationRecords> calibrationOf(const QString& serialNumber);
    Result<ProgrammingRecords> programmingOf(const QString& serialNumber);
    Result<StationRecords> stationOf(const QString& serialNumber);
    // Records waiting for the server, oldest first.
    Result<CalibrationRecords> pendingCalibration(int limit);
    Result<ProgrammingRecords> pendingProgramming(int limit);
    Result<int> pendingCount();
    Result<> markHandedOver(const CalibrationRecord& record);
    Result<> markHandedOver(const ProgrammingRecord& record);

    // The smallest fleet identifier from `first` on that nobody holds,
    // taken for this bench in one transaction; -1 with a failure.
    Result<int> reserveIdentifier(int first, int last);
    // Given back: no byte of the write reached the station.
    Result<> giveBackIdentifier(int identifier);

private:
    LedgerDatabase(QString driver, QString description);
    Result<> createSchema();
    Result<> loadImage();
    QString beginWrite() const;
    Result<> fail(LedgerFault fault, const QString& message);
    Result<> failed(const QString& what);
    Result<CalibrationRecords> selectCalibration(const QString& condition, const QString& value,
                                                 const QString& order, int limit);
    Result<ProgrammingRecords> selectProgramming(const QString& condition, const QString& value,
                                                 const QString& order, int limit);
    Result<> markHandedOver(const QString& table, const QString& key);

    QString connection_;  // Qt SQL connection name; empty after a move
    QString driver_;
    QString description_;
    QByteArray image_;  // the file's bytes of sqliteImage(), loaded at every connect
    bool fromImage_ = false;
    bool schemaReady_ = false;
    LedgerFault fault_ = LedgerFault::None;
};

}  // namespace ledger
