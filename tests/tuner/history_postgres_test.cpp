// The calibration history on a workshop's PostgreSQL server (a real server
// started for each test in a temporary folder): records and schema on the
// server, two tools at once, a writer killed in the middle, and the server
// stopped mid-way (records kept locally, handed over when it answers again).

#include "history_fixture.h"
#include "postgres_server.h"

#include "tuner/history/calibration_history.h"

#include "common/config_folder.h"
#include "support/test_env.h"
#include "tuning_window_fixture.h"

#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>

using namespace tuner;
using namespace tuner_test;

namespace {

// A connection of the test's own to the server.
struct ServerLook {
    // Looks at the server without going through CalibrationHistory, so the counts show what is
    // really stored there and not what a bench keeps locally. A failed connection only leaves
    // opened false, which the tests check.
    explicit ServerLook(const PostgresServer& server) {
        const HistorySettings s = server.settings();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
        opened = db.open();
    }
    // The inner block ends the temporary handle before the connection is removed. Passing false
    // keeps the lookup from opening the connection again.
    ~ServerLook() {
        { QSqlDatabase::database(name, false).close(); }
        QSqlDatabase::removeDatabase(name);
    }
    // Gives -1 when the query fails or has no row; no expected count is negative, so a failure
    // cannot pass for a result.
    int count(const QString& sql) const {
        QSqlQuery q(QSqlDatabase::database(name, false));
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    // The name is fixed, and Qt replaces a connection when another is added under the same name,
    // so only one ServerLook may exist at a time.
    QString name = QStringLiteral("server-look");
    bool opened = false;
};

}  // namespace

// A macro because GTEST_SKIP returns from the function it stands in; from a helper it would not
// leave the test. It also declares the server in the test's own scope, where it lives until the
// end.
#define START_SERVER(server) \
    PostgresServer server;   \
    if (!server.ok()) GTEST_SKIP() << server.whyNot().toStdString()

TEST(HistoryPostgres, HistoryWriterProcess) {
    if (!runHistoryWriterIfAsked()) GTEST_SKIP() << "the second tool of the other tests";
}

TEST(HistoryPostgres, RecordsGoToTheServerWithTheirSchema) {
    ScopedConfigFolder config;
    START_SERVER(server);
    CalibrationHistory history(server.settings());
    QStringList notices;
    history.setNoticeHandler([&](const QString& n) { notices << n; });
    CalibrationRecord older = sampleHistoryRecord(QStringLiteral("1234AB"), 1, kHistoryReadAction);
    older.recordedAt = QStringLiteral("2026-01-01T00:00:00Z");
    const CalibrationRecord newer = sampleHistoryRecord(QStringLiteral("1234AB"), 2);
    ASSERT_TRUE(history.add(older)) << notices.join(" ").toStdString();
    ASSERT_TRUE(history.add(newer));
    ASSERT_TRUE(history.add(sampleHistoryRecord(QString(), 3)));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" ").toStdString();

    const auto records = history.recordsOf(QStringLiteral("1234AB"));
    ASSERT_TRUE(records) << records.error().toStdString();
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ(records->at(0), newer);
    EXPECT_EQ(records->at(1), older);
    EXPECT_EQ(history.pendingCount(), 0);

    ServerLook look(server);
    ASSERT_TRUE(look.opened);
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM calibration_record")), 3);
    EXPECT_EQ(look.count(QStringLiteral("SELECT MAX(version) FROM schema_version")), kHistorySchemaVersion);
    // One row means that the schema was recorded once, not again for each of the three records.
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM schema_version")), 1);
    // Values are stored as rows with a name, so CORF appears once for each record, the one without
    // a serial number included.
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM calibration_value WHERE name = 'CORF'")), 3);
    EXPECT_EQ(halfRecords(QSqlDatabase::database(look.name, false)), 0);

    // A second tool on the same server finds the schema and the records.
    CalibrationHistory second(server.settings());
    EXPECT_EQ(second.recordsOf(QStringLiteral("1234AB"))->size(), 2u);
}

TEST(HistoryPostgres, ServerStoppedMidWayKeepsRecordsAndHandsThemOver) {
    ScopedConfigFolder config;
    START_SERVER(server);
    CalibrationHistory history(server.settings());
    QStringList notices;
    history.setNoticeHandler([&](const QString& n) { notices << n; });
    ASSERT_TRUE(history.add(sampleHistoryRecord(QStringLiteral("1234AB"), 1)));

    // The first record is on the server by now, so the stop cuts off a history that was already
    // working with it.
    ASSERT_TRUE(server.stop());
    // Adding still succeeds with the server away, because the record is kept locally and waits.
    ASSERT_TRUE(history.add(sampleHistoryRecord(QStringLiteral("1234AB"), 2)));
    ASSERT_TRUE(history.add(sampleHistoryRecord(QStringLiteral("1234AB"), 3)));
    ASSERT_EQ(notices.size(), 1) << "said once: " << notices.join(" | ").toStdString();
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("История недоступна: "))) << notices[0].toStdString();
    EXPECT_EQ(history.pendingCount(), 2);
    const auto offline = history.recordsOf(QStringLiteral("1234AB"));
    ASSERT_TRUE(offline);
    // The records with seeds 2 and 3; the one with seed 1 is on the server and cannot be listed
    // now.
    EXPECT_EQ(offline->size(), 2u) << "what this bench keeps while the server is away";
    EXPECT_EQ(notices.size(), 1);

    ASSERT_TRUE(server.start());
    // This add is the only call made on the history between the restart and the check, and the two
    // waiting records go over with it: 1 + 2 + 1 = 4 on the server.
    ASSERT_TRUE(history.add(sampleHistoryRecord(QStringLiteral("1234AB"), 4)));
    EXPECT_EQ(history.pendingCount(), 0);
    const auto all = history.recordsOf(QStringLiteral("1234AB"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 4u);
    EXPECT_EQ(notices.size(), 1);
    {
        // The block closes this connection before the server is stopped again.
        ServerLook look(server);
        ASSERT_TRUE(look.opened);
        EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM calibration_record")), 4);
    }

    // A second outage is said again.
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(history.add(sampleHistoryRecord(QStringLiteral("1234AB"), 5)));
    // The handover in between ended the first outage, so this one gets a notice of its own and the
    // total rises from 1 to 2.
    EXPECT_EQ(notices.size(), 2);
}

TEST(HistoryPostgres, TwoToolsAtOnceAndAWriterKilledInTheMiddle) {
    ScopedConfigFolder config;
    START_SERVER(server);
    // The writers are processes of their own and cannot be handed the settings object, so the
    // options file has to be there before they start.
    writeOptionsFile(server.optionsSection());
    testApplication();
    QObject owner;
    constexpr int kEach = 60;
    QProcess* a = startHistoryWriter(&owner, QStringLiteral("00000A"), kEach);
    QProcess* b = startHistoryWriter(&owner, QStringLiteral("00000B"), kEach);
    QProcess* killed = startHistoryWriter(&owner, QStringLiteral("DEAD01"), -1);
    for (QProcess* p : {a, b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << "a record was refused";
    }
    ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
    ASSERT_TRUE(killed->waitForFinished(5000));

    ServerLook look(server);
    ASSERT_TRUE(look.opened);
    EXPECT_EQ(
        look.count(QStringLiteral("SELECT COUNT(*) FROM calibration_record WHERE serial_number = '00000A'")),
        kEach);
    EXPECT_EQ(
        look.count(QStringLiteral("SELECT COUNT(*) FROM calibration_record WHERE serial_number = '00000B'")),
        kEach);
    // How far the killed writer came is not known, so any positive count will do; the -1 of a
    // failed query fails here too.
    EXPECT_GT(
        look.count(QStringLiteral("SELECT COUNT(*) FROM calibration_record WHERE serial_number = 'DEAD01'")),
        0);
    // PostgreSQL rolls back the open transaction of a client that disappears, so the record cut
    // off by the kill must not show up in part.
    EXPECT_EQ(halfRecords(QSqlDatabase::database(look.name, false)), 0);
    // Three writers start together on a new server and each needs the schema; a single row shows
    // that they did not make it twice.
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM schema_version")), 1) << "the schema made once";
}
