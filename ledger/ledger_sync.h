#pragma once
// The ledger as one bench sees it: the local SQLite file, where every record
// goes first, and the workshop's server, when the options file names one,
// where the records go next. A hand-over sends what waits in the file, oldest
// first, and marks each record sent after the server has it; a record the
// server already holds (a hand-over broken off between the two) stays one
// record there, so each arrives exactly once.
//
// Plain calls that wait for the databases: the tuning tool makes them on a
// thread of their own (workshop_ledger.h), t17k directly.

#include "ledger/ledger_database.h"

#include <memory>
#include <optional>

namespace ledger {

struct StationReading {
    StationRecords records;
    // Said when the records are only this bench's: why the server's are not.
    QString notice;
};

class LedgerSync {
public:
    explicit LedgerSync(const LedgerSettings& settings);
    ~LedgerSync();

    bool hasServer() const { return server_ != nullptr; }
    LedgerDatabase& local() { return local_; }
    LedgerDatabase* server() { return server_.get(); }

    // Into the local file; waits there for the server (also while none is
    // configured, so that a server named later gets it too).
    Result<> store(const CalibrationRecord& record);
    Result<> store(const ProgrammingRecord& record);

    // Sends what waits, oldest first; the number sent. Without a server, 0.
    Result<int> handOver();
    Result<int> pendingCount();

    // A station's records: from the server after a hand-over; from the local
    // file without a server, or with a notice while the server is away. A
    // server that refuses, a missing driver or an unreadable file fail.
    Result<StationReading> readStation(const QString& serialNumber);

private:
    LedgerDatabase local_;
    std::unique_ptr<LedgerDatabase> server_;
};

// The message of a server that cannot take records now.
QString keptLocallyText(const QString& reason, const QString& localPath);

}  // namespace ledger
