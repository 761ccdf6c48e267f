// The ledger with a workshop server: a real PostgreSQL server started for
// each test, a listener that takes connections and never answers, and a proxy
// in front of the real server that stops passing bytes mid-session. Records
// are in the local file before any server is tried and whatever the server
// does; they reach the server oldest first, each exactly once, also those
// made before a server was named; a refusal is said with the server's words.

#include "ledger_fixture.h"

#include "ledger/ledger_sync.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "support/postgres_server.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace ledger;
using namespace ledger_test;

#define START_SERVER(server) \
    PostgresServer server;   \
    if (!server.ok()) GTEST_SKIP() << server.whyNot().toStdString()

namespace {

QString localFile() {
    return dataFilePath(kLocalLedgerFileName);
}

int recordsOn(const DatabaseLook& look, const QString& serial) {
    return look.count(QStringLiteral("SELECT COUNT(*) FROM calibration_record WHERE serial_number = '%1'")
                          .arg(serial)) +
           look.count(QStringLiteral("SELECT COUNT(*) FROM programming_record WHERE serial_number = '%1'")
                          .arg(serial));
}

// Hands over now (again after each failed try) until the server has
// everything; false when it never does.
bool handOver(WorkshopLedger& ledger) {
    return QTest::qWaitFor(
        [&] {
            QSignalSpy tried(&ledger, &WorkshopLedger::handOverTried);
            ledger.handOverNow();
            tried.wait(30000);
            return ledger.serverState().reachable && ledger.serverState().pending == 0;
        },
        120000);
}

}  // namespace

TEST(LedgerServer, RecordsMadeBeforeAServerWasNamedAreHandedOverExactlyOnce) {
    ScopedConfigFolder config;
    testApplication();
    START_SERVER(server);
    {
        LedgerSync alone(readLedgerSettings(IniDocument()));
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(alone.store(sampleCalibration(QStringLiteral("1234AB"), i)));
        ASSERT_TRUE(alone.store(sampleProgramming(QStringLiteral("1234AB"), 9)));
    }
    WorkshopLedger ledger(server.settings());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ledger.serverState().reachable && ledger.serverState().pending == 0; }, 60000))
        << "what waited from before goes when the ledger starts";
    DatabaseLook look(server);
    ASSERT_TRUE(look.opened);
    EXPECT_EQ(recordsOn(look, QStringLiteral("1234AB")), 6);
    EXPECT_EQ(look.halfRecords(), 0);

    // A hand-over broken off after the server took a record and before the
    // file marked it: the record goes again and stays one.
    {
        DatabaseLook file(localFile());
        QSqlQuery(QSqlDatabase::database(file.name, false))
            .exec(QStringLiteral("UPDATE calibration_record SET pending = 1"));
    }
    ASSERT_TRUE(handOver(ledger));
    EXPECT_EQ(recordsOn(look, QStringLiteral("1234AB")), 6);
    EXPECT_EQ(look.count(QStringLiteral("SELECT MAX(version) FROM schema_version")), 2);
    EXPECT_FALSE(ledger.serverState().encrypted) << "the test server has no certificate";
}

TEST(LedgerServer, OutageKeepsRecordsLocallySaysItOnceAndHandsOverWhenBack) {
    ScopedConfigFolder config;
    testApplication();
    START_SERVER(server);
    WorkshopLedger ledger(server.settings());
    QSignalSpy notices(&ledger, &WorkshopLedger::notice);
    ledger.post(sampleCalibration(QStringLiteral("1234AB"), 1));
    ASSERT_TRUE(handOver(ledger));

    ASSERT_TRUE(server.stop());
    for (int i = 2; i <= 4; ++i) {
        ledger.post(sampleCalibration(QStringLiteral("1234AB"), i));
        ASSERT_FALSE(waitRecorded(ledger).isEmpty()) << "in the local file while the server is away";
    }
    ledger.post(sampleProgramming(QStringLiteral("1234AB"), 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ledger.serverState().pending == 4; }, 60000));
    ASSERT_EQ(notices.size(), 1) << "said once for the outage";
    const QString notice = notices[0][0].toString();
    EXPECT_TRUE(notice.startsWith(kHistoryUnavailablePrefix)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("PostgreSQL"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(localFile())) << "kept locally, and where";

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(handOver(ledger));
    EXPECT_EQ(ledger.serverState().pending, 0);
    DatabaseLook look(server);
    EXPECT_EQ(recordsOn(look, QStringLiteral("1234AB")), 5);
    // Oldest first: the server's ids follow the order the records were made in.
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM calibration_record a JOIN calibration_record b "
                                        "ON a.id < b.id WHERE a.recorded_at > b.recorded_at")),
              0);

    // A second outage is said again.
    ASSERT_TRUE(server.stop());
    ledger.post(sampleCalibration(QStringLiteral("1234AB"), 6));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() == 2; }, 60000));
}

TEST(LedgerServer, ARecordIsInTheLocalFileBeforeASilentServerIsTried) {
    ScopedConfigFolder config;
    testApplication();
    SilentServer silent;
    WorkshopLedger ledger(silent.settings());
    QSignalSpy notices(&ledger, &WorkshopLedger::notice);
    for (int i = 0; i < 3; ++i) {
        ledger.post(sampleCalibration(QStringLiteral("5117E7"), i));
        ASSERT_FALSE(waitRecorded(ledger).isEmpty()) << "the local commit does not wait for the server";
    }
    DatabaseLook file(localFile());
    EXPECT_EQ(file.count(QStringLiteral("SELECT COUNT(*) FROM calibration_record WHERE pending = 1")), 3);
    // The server's try ends by its time-out, and the user hears of it once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() == 1; }, 60000));
    EXPECT_TRUE(notices[0][0].toString().contains(QStringLiteral("записи сохраняются в ")))
        << notices[0][0].toString().toStdString();

    // Then it is left alone until the back-off is over: records made
    // meanwhile go into the file without a try of their own.
    const int tries = silent.connections();
    for (int i = 3; i < 6; ++i) {
        ledger.post(sampleCalibration(QStringLiteral("5117E7"), i));
        ASSERT_FALSE(waitRecorded(ledger).isEmpty());
    }
    QTest::qWait(200);
    EXPECT_EQ(silent.connections(), tries) << "no connection a record";
    EXPECT_EQ(notices.size(), 1);
}

TEST(LedgerServer, AServerThatStopsAnsweringMidSessionHoldsUpNoRecord) {
    ScopedConfigFolder config;
    testApplication();
    START_SERVER(server);
    FreezableProxy proxy(server.socketPath());
    WorkshopLedger ledger(proxy.settings(server));
    ledger.post(sampleCalibration(QStringLiteral("F00001"), 0));
    ASSERT_TRUE(handOver(ledger)) << "through the proxy";

    proxy.freeze();
    ledger.post(sampleCalibration(QStringLiteral("F00001"), 1));  // its hand-over hangs on the frozen line
    ASSERT_FALSE(waitRecorded(ledger).isEmpty());
    for (int i = 2; i <= 4; ++i) {
        ledger.post(sampleProgramming(QStringLiteral("F00001"), i));
        ASSERT_FALSE(waitRecorded(ledger).isEmpty()) << "in the local file while the server hangs";
    }
    DatabaseLook file(localFile());
    EXPECT_EQ(file.count(QStringLiteral("SELECT COUNT(*) FROM programming_record WHERE pending = 1")), 3);

    // The server comes back (its connections gone, as after a restart).
    proxy.cut();
    ASSERT_TRUE(handOver(ledger));
    DatabaseLook look(server);
    EXPECT_EQ(recordsOn(look, QStringLiteral("F00001")), 5) << "each record once";
}

TEST(LedgerServer, SslModeGoesToTheServersClientLibrary) {
    ScopedConfigFolder config;
    testApplication();
    START_SERVER(server);
    FreezableProxy proxy(server.socketPath());  // over TCP, where libpq asks for SSL
    LedgerSettings settings = proxy.settings(server);
    settings.sslMode = QStringLiteral("require");
    WorkshopLedger ledger(settings);
    QSignalSpy notices(&ledger, &WorkshopLedger::notice);
    ledger.post(sampleCalibration(QStringLiteral("55E001"), 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 60000));
    // The test server has no certificate: libpq does not go on without SSL.
    EXPECT_TRUE(notices[0][0].toString().contains(QStringLiteral("SSL")))
        << notices[0][0].toString().toStdString();
}

TEST(LedgerServer, ARefusedLoginFailsWithTheServersReason) {
    ScopedConfigFolder config;
    START_SERVER(server);
    LedgerSettings settings = server.settings();
    settings.user = QStringLiteral("nobody");
    LedgerSync sync(settings);
    ASSERT_TRUE(sync.store(sampleCalibration(QStringLiteral("1234AB"), 1)));
    const auto reading = sync.readStation(QStringLiteral("1234AB"));
    ASSERT_FALSE(reading) << "a refusal is no list of this bench's records";
    EXPECT_TRUE(reading.error().contains(QStringLiteral("role \"nobody\" does not exist")))
        << reading.error().toStdString();
    EXPECT_EQ(sync.server()->lastFault(), LedgerFault::Refused);
    EXPECT_EQ(*sync.pendingCount(), 1) << "the record waits";
}
