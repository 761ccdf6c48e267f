#pragma once
// Helpers of the ledger tests: sample records, a second program (this test
// program run again, posting records), a look into a database for half
// records, a server that accepts and never answers, and a proxy in front of
// the test's PostgreSQL server that can be frozen mid-session.

#include "ledger/ledger_database.h"
#include "ledger/workshop_ledger.h"
#include "support/silent_server.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

class PostgresServer;

namespace ledger_test {

ledger::CalibrationRecord sampleCalibration(const QString& serial, int seed);
ledger::ProgrammingRecord sampleProgramming(const QString& serial, int seed);

// The records of the ledger's own tables, counted by a connection of the test.
struct DatabaseLook {
    explicit DatabaseLook(const QString& sqliteFile);
    explicit DatabaseLook(const PostgresServer& server);
    ~DatabaseLook();
    int count(const QString& sql) const;
    // Calibration records lacking some of their values; -1 when the question fails.
    int halfRecords() const;
    QString name;
    bool opened = false;
};

// Starts this program again as a writer posting records of `serial` through a
// WorkshopLedger: `count` of them, or until killed for -1. It prints a
// line "recorded KEY". The program must hold a TEST(..., LedgerWriterProcess) calling
// runLedgerWriterIfAsked().
QProcess* startLedgerWriter(QObject* parent, const QString& serial, int count);
bool runLedgerWriterIfAsked();

// Waits for `ledger` to say a record is in the local file (its key).
QString waitRecorded(ledger::WorkshopLedger& ledger, int timeoutMs = 30000);

// A loopback TCP port in front of the test server's socket, passing bytes
// both ways until frozen; cut() then closes every connection, as a server
// that comes back after an outage would have.
class FreezableProxy {
public:
    explicit FreezableProxy(const QString& serverSocketPath);
    ~FreezableProxy();
    quint16 port() const { return server_.serverPort(); }
    ledger::LedgerSettings settings(const PostgresServer& server) const;
    void freeze() { frozen_ = true; }
    void cut();

private:
    QString path_;
    QTcpServer server_;
    std::vector<QTcpSocket*> clients_;
    bool frozen_ = false;
};

}  // namespace ledger_test
