// The ledger in its SQLite file: calibration and programming records come
// back whole, newest first; two programs at once; a program killed at any
// point loses no record the ledger said it holds; a file of the first schema
// is brought up to date with its records; a later schema is refused.

#include "ledger_fixture.h"

#include "ledger/ledger_schema.h"
#include "ledger/ledger_sync.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <csignal>

using namespace ledger;
using namespace ledger_test;

namespace {

// An empty document names no server, which leaves the ledger with its local file alone.
LedgerSettings localSettings() {
    return readLedgerSettings(IniDocument());
}

QString localFile() {
    return dataFilePath(kLocalLedgerFileName);
}

}  // namespace

TEST(LedgerLocal, LedgerWriterProcess) {
    // In an ordinary run the variable is not set and the test skips itself. In the second program
    // it does the posting, and a refused record fails it, which the parent reads from the exit
    // code.
    if (!runLedgerWriterIfAsked()) GTEST_SKIP() << "the second program of the other tests";
}

TEST(LedgerLocal, RecordsComeBackWholeNewestFirst) {
    ScopedConfigFolder config;
    LedgerSync sync(localSettings());
    CalibrationRecord first = sampleCalibration(QStringLiteral("1234AB"), 1);
    // Fixed times a day apart make the expected order certain; two records made in a row could
    // carry the same time.
    first.recordedAt = QStringLiteral("2026-01-01T10:00:00Z");
    CalibrationRecord second = sampleCalibration(QStringLiteral("1234AB"), 2);
    second.recordedAt = QStringLiteral("2026-01-02T10:00:00Z");
    ProgrammingRecord written = sampleProgramming(QStringLiteral("1234AB"), 3);
    written.outcome = kOutcomeBrokenOff;
    written.outcomeDetail = QStringLiteral("after 1024 bytes");
    // A record without a serial number must be storable too, and must not turn up under another
    // station.
    CalibrationRecord unread = sampleCalibration(QString(), 4);
    // The newer record is stored first, so a reading in order of storing would give the wrong
    // sequence.
    for (const CalibrationRecord* r : {&second, &first, &unread}) ASSERT_TRUE(sync.store(*r));
    ASSERT_TRUE(sync.store(written));
    ASSERT_TRUE(sync.store(sampleProgramming(QStringLiteral("170001"), 5)));

    const auto reading = sync.readStation(QStringLiteral("1234AB"));
    ASSERT_TRUE(reading) << reading.error().toStdString();
    EXPECT_TRUE(reading->notice.isEmpty());
    ASSERT_EQ(reading->records.calibration.size(), 2u);
    EXPECT_EQ(reading->records.calibration[0], second);
    EXPECT_EQ(reading->records.calibration[1], first);
    ASSERT_EQ(reading->records.programming.size(), 1u);
    EXPECT_EQ(reading->records.programming[0], written) << "the plan text comes back to the character";
    EXPECT_EQ(outcomeText(written), QStringLiteral("broken off: after 1024 bytes"));

    // The same record twice is one record.
    ASSERT_TRUE(sync.store(second));
    // Both copies carry the key they were first stored with. Storing them again has to succeed,
    // not fail as a duplicate, and add no row.
    ASSERT_TRUE(sync.store(written));
    EXPECT_EQ(sync.readStation(QStringLiteral("1234AB"))->records.calibration.size(), 2u);
    EXPECT_EQ(sync.readStation(QStringLiteral("1234AB"))->records.programming.size(), 1u);
    // Every record waits for a server, also while none is named.
    EXPECT_EQ(*sync.pendingCount(), 5);
}

TEST(LedgerLocal, TwoProgramsAtOnceKeepEveryRecord) {
    ScopedConfigFolder config;
    testApplication();
    // Many records each, so that the two programs are still writing to the file at the same time
    // after their start-up.
    constexpr int kEach = 150;
    // Owns both processes: when an assertion leaves the test early, its destruction ends a writer
    // that is still running.
    QObject owner;
    QProcess* a = startLedgerWriter(&owner, QStringLiteral("00000A"), kEach);
    QProcess* b = startLedgerWriter(&owner, QStringLiteral("00000B"), kEach);
    for (QProcess* p : {a, b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << "a record was refused";
    }
    DatabaseLook look(localFile());
    ASSERT_TRUE(look.opened);
    for (const char* serial : {"00000A", "00000B"})
        EXPECT_EQ(
            look.count(QStringLiteral("SELECT COUNT(*) FROM calibration_record WHERE serial_number = '%1'")
                           .arg(QLatin1String(serial))),
            kEach);
    // The counts above see only the records; this finds one whose values did not all arrive with
    // it.
    EXPECT_EQ(look.halfRecords(), 0);
}

// Killed at three moments: right after its first record, after a few, after many.
class LedgerKilled : public ::testing::TestWithParam<int> {};

TEST_P(LedgerKilled, KeepsEveryRecordItSaidItHolds) {
    ScopedConfigFolder config;
    testApplication();
    QObject owner;
    // With -1 the writer has no end of its own, so it is certain to be at work when it is killed.
    QProcess* writer = startLedgerWriter(&owner, QStringLiteral("DEAD01"), -1);
    QStringList keys;
    const auto takeKeys = [&] {
        // Only whole lines are taken; half a key cut off by the kill would be looked for in the
        // file and not found.
        while (writer->canReadLine()) {
            const QString line = QString::fromLatin1(writer->readLine()).trimmed();
            if (line.startsWith(QStringLiteral("recorded "))) keys << line.mid(9);
        }
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Waits at most 50 ms for output, so that the outer time limit is still checked when
            // the writer prints nothing.
            writer->waitForReadyRead(50);
            takeKeys();
            // Several lines can arrive in one read, so the number of keys may jump past the one
            // asked for.
            return keys.size() >= GetParam();
        },
        60000));
    ::kill(static_cast<pid_t>(writer->processId()), SIGKILL);
    ASSERT_TRUE(writer->waitForFinished(30000));
    // Keys printed between the last read and the kill are still in the pipe. The ledger has
    // vouched for these too, so they are checked with the rest.
    takeKeys();

    DatabaseLook look(localFile());
    ASSERT_TRUE(look.opened);
    EXPECT_EQ(look.halfRecords(), 0);
    // Each key is looked up by itself and no total is compared: the file may rightly hold one more
    // record, committed but not yet printed when the kill came.
    for (const QString& key : keys)
        EXPECT_EQ(
            look.count(
                QStringLiteral("SELECT COUNT(*) FROM calibration_record WHERE record_key = '%1'").arg(key)),
            1)
            << key.toStdString();
    // Reading alone would not show that the file can still be written after the kill, so one more
    // record is stored.
    LedgerSync sync(localSettings());
    EXPECT_TRUE(sync.store(sampleCalibration(QStringLiteral("DEAD01"), 99))) << "the file is still whole";
}

INSTANTIATE_TEST_SUITE_P(Moments, LedgerKilled, ::testing::Values(1, 5, 40));

TEST(LedgerLocal, UnwritableFileIsSaidOnceAndRefused) {
    ScopedConfigFolder config;
    testApplication();
    LedgerSettings settings = localSettings();
    // SQLite creates a missing file but not a missing folder, so opening fails whatever rights the
    // user has.
    settings.localPath = config.root() + QStringLiteral("/no-such-folder/workshop.sqlite");
    WorkshopLedger ledger(settings);
    // Spies hold only what is sent after they are made, so both stand before the first post.
    QSignalSpy notices(&ledger, &WorkshopLedger::notice);
    QSignalSpy refused(&ledger, &WorkshopLedger::recordRefused);
    ledger.post(sampleCalibration(QStringLiteral("1234AB"), 1));
    ledger.post(sampleProgramming(QStringLiteral("1234AB"), 2));
    // Both records must be refused before the notices are counted; counting sooner could miss a
    // second notice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 2; }, 30000));
    ASSERT_EQ(notices.size(), 1);
    const QString notice = notices[0][0].toString();
    EXPECT_TRUE(notice.startsWith(kHistoryUnavailablePrefix)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(settings.localPath));
}

// The first schema, as the tuning tool wrote it before programming records.
const char* const kVersion1File[] = {
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "INSERT INTO schema_version VALUES (1)",
    "CREATE TABLE calibration_record (id INTEGER PRIMARY KEY AUTOINCREMENT, record_key TEXT NOT NULL UNIQUE, "
    "recorded_at TEXT NOT NULL, bench TEXT NOT NULL, action TEXT NOT NULL, model TEXT NOT NULL, "
    "serial_number TEXT NOT NULL, processor_date TEXT NOT NULL, pending INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE calibration_value (record_id INTEGER NOT NULL REFERENCES calibration_record(id), "
    "position INTEGER NOT NULL, name TEXT NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (record_id, "
    "position))",
    "INSERT INTO calibration_record VALUES (1, 'k1', '2025-05-01T00:00:00Z', 'old', 'Чтение', 'TM17', "
    "'1234AB', '', 0)",
};

TEST(LedgerLocal, FileOfTheFirstSchemaIsBroughtUpToDate) {
    ScopedConfigFolder config;
    {
        // Opening the look creates the file. The block closes this connection before the ledger
        // opens the same file, and the query, declared after the look, goes first.
        DatabaseLook look(localFile());
        ASSERT_TRUE(look.opened);
        QSqlQuery q(QSqlDatabase::database(look.name, false));
        for (const char* sql : kVersion1File) ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        // arg() fills all three places: position 7 becomes (1, 7, 'V7', 7).
        for (int p = 1; p <= 34; ++p)
            ASSERT_TRUE(
                q.exec(QStringLiteral("INSERT INTO calibration_value VALUES (1, %1, 'V%1', %1)").arg(p)));
    }
    LedgerSync sync(localSettings());
    // The first schema has no table for programming records, so this succeeds only once the file
    // has been brought up to date.
    ASSERT_TRUE(sync.store(sampleProgramming(QStringLiteral("1234AB"), 1)));
    const auto reading = sync.readStation(QStringLiteral("1234AB"));
    ASSERT_TRUE(reading) << reading.error().toStdString();
    ASSERT_EQ(reading->records.calibration.size(), 1u);
    EXPECT_EQ(reading->records.calibration[0].values.size(), 34u);
    EXPECT_EQ(reading->records.programming.size(), 1u);
    DatabaseLook look(localFile());
    EXPECT_EQ(look.count(QStringLiteral("SELECT version FROM schema_version")), kLedgerSchemaVersion);
    // The version row is changed in place; a second row beside it would leave the file with two
    // versions.
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM schema_version")), 1);
    // Marked sent by the first schema although no server ever had it.
    EXPECT_EQ(look.count(QStringLiteral("SELECT pending FROM calibration_record WHERE record_key = 'k1'")),
              1);
}

TEST(LedgerLocal, DatabaseOfALaterSchemaIsRefused) {
    ScopedConfigFolder config;
    {
        // Lets the ledger itself create a file of the present schema, then closes it so the
        // version can be changed from outside.
        LedgerSync sync(localSettings());
        ASSERT_TRUE(sync.store(sampleCalibration(QStringLiteral("1234AB"), 1)));
    }
    {
        DatabaseLook look(localFile());
        // 7 has to stay above kLedgerSchemaVersion, or this is no longer a later schema.
        QSqlQuery(QSqlDatabase::database(look.name, false))
            .exec(QStringLiteral("UPDATE schema_version SET version = 7"));
    }
    // A new LedgerSync, so that the changed version is met on opening the file and not hidden by
    // what an earlier one had read.
    LedgerSync sync(localSettings());
    const auto stored = sync.store(sampleCalibration(QStringLiteral("1234AB"), 2));
    ASSERT_FALSE(stored);
    EXPECT_TRUE(stored.error().contains(QStringLiteral("более новой версией")))
        << stored.error().toStdString();
}

TEST(LedgerLocal, SectionHistoryNamesTheServerAndItsSslMode) {
    ScopedConfigFolder config;
    struct Case {
        const char* text;
        bool server;
        const char* sslMode;
    };
    // Driver alone decides whether there is a server: the third case names no host and still has
    // one, the last has an SSL mode and none. Section and key names match in either case, spaces
    // around the equals sign do not count, "Require" comes back in small letters, and a missing
    // mode becomes "prefer".
    const Case cases[] = {
        {"", false, "prefer"},
        {"[History]\r\nDriver=QPSQL\r\nHost=db\r\nDatabase=w\r\nUser=t\r\n", true, "prefer"},
        {"[history]\r\ndriver = QPSQL\r\nsslmode = Require\r\n", true, "require"},
        {"[History]\r\nDriver=QSQLITE\r\nSslMode=verify-full\r\n", false, "verify-full"},
    };
    for (const Case& c : cases) {
        const LedgerSettings s = readLedgerSettings(IniDocument::fromText(QString::fromUtf8(c.text)));
        EXPECT_EQ(s.server, c.server) << c.text;
        EXPECT_EQ(s.sslMode, QString::fromLatin1(c.sslMode)) << c.text;
        // The local file has the same path with and without a server, since records are kept there
        // either way.
        EXPECT_EQ(s.localPath, localFile()) << c.text;
    }
}
