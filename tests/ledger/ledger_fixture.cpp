/*
 * Builds sample records and surroundings for the ledger tests, and reads results back over
 * connections of its own instead of through the ledger. startLedgerWriter and
 * runLedgerWriterIfAsked are two ends of one arrangement: the first passes serial and count in
 * environment variables to a second run of this executable, the second picks them up there and
 * posts record after record, waiting for each to be reported before the next. The proxy relays
 * between TCP and a local socket by Qt signals, so bytes move only while the event loop of its
 * thread runs.
 */
#include "ledger_fixture.h"

#include "support/postgres_server.h"
#include "support/test_env.h"

#include "common/ini_document.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>

namespace ledger_test {

ledger::CalibrationRecord sampleCalibration(const QString& serial, int seed) {
    ledger::CalibrationRecord r;
    r.key = ledger::newRecordKey();
    r.recordedAt = ledger::utcNow();
    r.bench = ledger::benchName();
    r.action = QStringLiteral("Запись");
    r.model = QStringLiteral("TM17");
    r.serialNumber = serial;
    r.processorDate = QStringLiteral("19.06.2004");
    // Values follow from the seed, so neighbouring seeds give records that compare as different:
    // seed 1 runs from 4 to 37, seed 99 starts at (297 + 1) % 256 = 42. halfRecords() relies on
    // there being exactly 34.
    for (int p = 1; p <= 34; ++p) r.values.push_back({p, QStringLiteral("V%1").arg(p), (seed * 3 + p) % 256});
    return r;
}

ledger::ProgrammingRecord sampleProgramming(const QString& serial, int seed) {
    ledger::ProgrammingRecord r = ledger::newProgrammingRecord(
        QStringLiteral("t17k write"), ledger::kActionWrite, QStringLiteral("COM2"), serial);
    r.planName = QStringLiteral("plan%1.ini").arg(seed);
    r.planText = QStringLiteral("[Channels]\r\nCount=%1\r\nName=Канал; «%1»\r\n").arg(seed);
    return r;
}

namespace {
std::atomic<int> lookCounter{0};
}

// Qt replaces a connection when another is added under its name; the counter keeps several looks
// open side by side.
DatabaseLook::DatabaseLook(const QString& sqliteFile) : name(QStringLiteral("look-%1").arg(++lookCounter)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(sqliteFile);
    opened = db.open();
}

DatabaseLook::DatabaseLook(const PostgresServer& server)
    : name(QStringLiteral("look-%1").arg(++lookCounter)) {
    const ledger::LedgerSettings s = server.settings();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setDatabaseName(s.database);
    db.setUserName(s.user);
    opened = db.open();
}

// removeDatabase() wants no handle to the connection left, so the one used for closing ends with
// its own block. A QSqlQuery on this connection must be gone by then too, so declare it after the
// look.
DatabaseLook::~DatabaseLook() {
    { QSqlDatabase::database(name, false).close(); }
    QSqlDatabase::removeDatabase(name);
}

int DatabaseLook::count(const QString& sql) const {
    QSqlQuery q(QSqlDatabase::database(name, false));
    if (q.exec(sql) && q.next()) return q.value(0).toInt();
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return -1;
}

int DatabaseLook::halfRecords() const {
    return count(
        QStringLiteral("SELECT COUNT(*) FROM calibration_record r WHERE (SELECT COUNT(*) FROM "
                       "calibration_value v WHERE v.record_id = r.id) <> 34"));
}

QProcess* startLedgerWriter(QObject* parent, const QString& serial, int count) {
    auto* p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("T17K_LEDGER_WRITER"), serial);
    env.insert(QStringLiteral("T17K_LEDGER_COUNT"), QString::number(count));
    p->setProcessEnvironment(env);
    // Only error output goes to the console; standard output stays in the pipe for the caller to
    // read the keys from.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=*.LedgerWriterProcess")});
    return p;
}

QString waitRecorded(ledger::WorkshopLedger& ledger, int timeoutMs) {
    QSignalSpy spy(&ledger, &ledger::WorkshopLedger::recorded);
    if (!spy.wait(timeoutMs)) return {};
    return spy.first().first().toString();
}

bool runLedgerWriterIfAsked() {
    const QString serial = qEnvironmentVariable("T17K_LEDGER_WRITER");
    if (serial.isEmpty()) return false;
    const int count = qEnvironmentVariableIntValue("T17K_LEDGER_COUNT");
    testApplication();
    ledger::WorkshopLedger ledger(ledger::readLedgerSettings());
    int refused = 0;
    QObject::connect(&ledger, &ledger::WorkshopLedger::recordRefused, [&] { ++refused; });
    QObject::connect(&ledger, &ledger::WorkshopLedger::recorded, [](const QString& key) {
        std::printf("recorded %s\n", key.toLatin1().constData());
        // Output to a pipe is buffered and would die with a killed program; flushing hands each
        // key over at once.
        std::fflush(stdout);
    });
    for (int i = 0; count < 0 || i < count; ++i) {
        ledger.post(sampleCalibration(serial, i));
        if (!waitRecorded(ledger).size()) ++refused;
        if (refused) break;
    }
    EXPECT_EQ(refused, 0);
    return true;
}

FreezableProxy::FreezableProxy(const QString& serverSocketPath) : path_(serverSocketPath) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* client = server_.nextPendingConnection()) {
            auto* upstream = new QLocalSocket(client);
            upstream->connectToServer(path_);
            clients_.push_back(client);
            QObject::connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream] {
                // While frozen, bytes stay unread in the socket: the connection still looks open
                // to both ends, but nothing gets through.
                if (!frozen_) upstream->write(client->readAll());
            });
            QObject::connect(upstream, &QLocalSocket::readyRead, client, [this, client, upstream] {
                if (!frozen_) client->write(upstream->readAll());
            });
        }
    });
}

FreezableProxy::~FreezableProxy() {
    cut();
}

// Aborting drops unsent bytes instead of waiting for them. The proxy keeps listening and is no
// longer frozen, so a client that connects again gets through.
void FreezableProxy::cut() {
    for (QTcpSocket* client : clients_) {
        client->abort();
        delete client;  // and its upstream
    }
    clients_.clear();
    frozen_ = false;
}

ledger::LedgerSettings FreezableProxy::settings(const PostgresServer& server) const {
    ledger::LedgerSettings s = server.settings();
    s.host = QStringLiteral("127.0.0.1");
    s.port = port();
    return s;
}

}  // namespace ledger_test
