#pragma once
// The two workers behind WorkshopLedger, each on a thread of its own with its
// own connections (a Qt SQL connection belongs to the thread that made it):
// the local store commits each record to the SQLite file the moment it comes,
// the hand-over sends waiting records to the server and reads the lists, so
// that a server that hangs never holds up a record's local commit.

#include "ledger/ledger_sync.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace ledger {

class WorkshopLedger;

class LocalStore : public QObject {
public:
    LocalStore(LedgerSettings settings, WorkshopLedger* front);
    void store(const CalibrationRecord& record);
    void store(const ProgrammingRecord& record);
    void shutDown();

private:
    template <class Record>
    void storeRecord(const Record& record);
    LedgerDatabase& database();

    LedgerSettings settings_;
    QPointer<WorkshopLedger> front_;
    std::unique_ptr<LedgerDatabase> database_;
    bool failing_ = false;  // said once until a record goes in again
};

class ServerHandover : public QObject {
public:
    // Back-off after a failed try: the first wait, doubled up to the last.
    static constexpr int kFirstRetryMs = 10 * 1000;
    static constexpr int kLastRetryMs = 5 * 60 * 1000;

    ServerHandover(LedgerSettings settings, WorkshopLedger* front);
    // At the ledger's start: records waiting from earlier sessions go now; with
    // none waiting the server is left alone until there is something to send or ask.
    void start();
    // New records in the file: sent now unless a failed try is being waited out.
    void wake();
    // Try now, whatever the back-off says.
    void tryNow();
    void listStation(const QString& serialNumber);
    void shutDown();

private:
    LedgerSync& sync();
    void attempt();
    void reportState(bool reachable);

    LedgerSettings settings_;
    QPointer<WorkshopLedger> front_;
    std::unique_ptr<LedgerSync> sync_;
    QTimer* retry_ = nullptr;
    int retryMs_ = kFirstRetryMs;
    bool waitingOut_ = false;  // a failed try: the next one when the timer says
    bool outage_ = false;      // said once until the server takes records again
};

}  // namespace ledger
