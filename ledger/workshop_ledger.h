#pragma once
// The workshop ledger as a window uses it: records are posted and lists asked
// for, the answers come by signal, and no call waits for a database. Every
// record is committed to the local SQLite file first (`recorded`), then handed
// over to the workshop's server in the background, oldest first, each exactly
// once; a server that fails is tried again after 10 s, doubling up to 5 min.
// The user is told once per outage, with the server's reason, that records
// are kept locally (`notice`).

#include "ledger/ledger_records.h"
#include "ledger/ledger_settings.h"

#include <QObject>
#include <QString>

class QThread;

namespace ledger {

class LocalStore;
class ServerHandover;

struct ServerState {
    bool configured = false;
    bool tried = false;  // the server was asked at least once
    bool reachable = false;
    bool encrypted = false;
    int pending = 0;  // records in the local file the server does not have yet
};

class WorkshopLedger : public QObject {
    Q_OBJECT
public:
    explicit WorkshopLedger(const LedgerSettings& settings, QObject* parent = nullptr);
    ~WorkshopLedger() override;

    const LedgerSettings& settings() const { return settings_; }
    ServerState serverState() const { return state_; }

    void post(const CalibrationRecord& record);
    void post(const ProgrammingRecord& record);
    // Answered by stationListed.
    void requestStation(const QString& serialNumber);
    // Hand over now, without waiting out the back-off.
    void handOverNow();

signals:
    // The record is in the local file.
    void recorded(const QString& key);
    void recordRefused(const QString& key, const QString& message);
    // `note`: why these are only this bench's records (empty when complete).
    void stationListed(const QString& serialNumber, const ledger::StationRecords& records,
                       const QString& note);
    void notice(const QString& text);
    void serverStateChanged(const ledger::ServerState& state);
    // A hand-over try ended (sent: the records it sent).
    void handOverTried(bool ok, int sent);

private:
    friend class LocalStore;
    friend class ServerHandover;
    void setServerState(const ServerState& state);

    LedgerSettings settings_;
    ServerState state_;
    QThread* localThread_ = nullptr;
    QThread* serverThread_ = nullptr;
    LocalStore* local_ = nullptr;
    ServerHandover* server_ = nullptr;
};

}  // namespace ledger
