// The calibration history in its SQLite file: records with their 34 values,
// newest first per serial number, a schema made once, two tools at once, and
// a program killed in the middle of a record.

#include "tuner/history/calibration_history.h"
#include "tuner/history/history_database.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "history_fixture.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace tuner;

using namespace tuner_test;

namespace {

CalibrationRecord sampleRecord(const QString& serial, int seed, const QString& action = kHistoryWriteAction) {
    return sampleHistoryRecord(serial, seed, action);
}

// An empty document sets no options. The tests below rely on what that gives: workshop.sqlite in
// the data folder and no server to hand records to.
HistorySettings localSettings() {
    return readHistorySettings(IniDocument());
}

}  // namespace

TEST(HistoryLocal, RecordsComeBackWholeNewestFirst) {
    ScopedConfigFolder config;
    CalibrationHistory history(localSettings());
    QStringList notices;
    history.setNoticeHandler([&](const QString& n) { notices << n; });
    CalibrationRecord first = sampleRecord(QStringLiteral("1234AB"), 1, kHistoryReadAction);
    first.recordedAt = QStringLiteral("2026-01-01T10:00:00Z");
    CalibrationRecord second = sampleRecord(QStringLiteral("1234AB"), 2);
    second.recordedAt = QStringLiteral("2026-01-02T10:00:00Z");
    CalibrationRecord other = sampleRecord(QStringLiteral("170001"), 3);
    // An empty serial number marks a station whose number was not read.
    CalibrationRecord unread = sampleRecord(QString(), 4);
    // The newer record goes in before the older one, so a list that merely put the last stored
    // record first would fail the order check below.
    for (const auto* r : {&second, &first, &other, &unread})
        ASSERT_TRUE(history.add(*r)) << notices.join(" ").toStdString();
    EXPECT_TRUE(notices.isEmpty());

    const auto records = history.recordsOf(QStringLiteral("1234AB"));
    ASSERT_TRUE(records) << records.error().toStdString();
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ(records->at(0), second);
    EXPECT_EQ(records->at(1), first);
    // Asking for the empty serial number gives just the records without one, not those of all
    // stations: one of the four stored.
    const auto none = history.recordsOf(QString());
    ASSERT_TRUE(none);
    ASSERT_EQ(none->size(), 1u);
    EXPECT_EQ(none->at(0), unread);
    EXPECT_EQ(shownSerialNumber(none->at(0)), QStringLiteral("серийный номер не считан"));
    EXPECT_TRUE(QFileInfo::exists(dataFilePath(QStringLiteral("workshop.sqlite"))));

    // The same record twice is one record.
    ASSERT_TRUE(history.add(second));
    // Adding a record that is already there reports success, so a repeated add is harmless, and
    // the count stays at 2.
    EXPECT_EQ(history.recordsOf(QStringLiteral("1234AB"))->size(), 2u);
    EXPECT_EQ(history.pendingCount(), 0) << "nothing waits without a server";
}

TEST(HistoryLocal, HistoryWriterProcess) {
    // Writes records only in a process started for that purpose; in an ordinary run of the suite
    // this test skips.
    if (!runHistoryWriterIfAsked()) GTEST_SKIP() << "the second tool of the other tests";
}

TEST(HistoryLocal, TwoToolsAtOnceKeepEveryRecord) {
    ScopedConfigFolder config;
    testApplication();
    constexpr int kEach = 300;
    QObject owner;
    // Both writers are started before either is waited for, so that their writes to the one file
    // overlap.
    QProcess* a = startHistoryWriter(&owner, QStringLiteral("00000A"), kEach);
    QProcess* b = startHistoryWriter(&owner, QStringLiteral("00000B"), kEach);
    for (QProcess* p : {a, b}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << "a record was refused";
    }
    CalibrationHistory history(localSettings());
    for (const char* serial : {"00000A", "00000B"}) {
        const auto records = history.recordsOf(QString::fromLatin1(serial));
        ASSERT_TRUE(records) << records.error().toStdString();
        // Counted per station, so 300 for each: a record lost by one tool cannot be hidden by the
        // other's.
        EXPECT_EQ(records->size(), static_cast<std::size_t>(kEach)) << serial;
    }
    EXPECT_EQ(halfRecordsInFile(dataFilePath(QStringLiteral("workshop.sqlite"))), 0);
}

TEST(HistoryLocal, KilledInTheMiddleLeavesNoHalfRecord) {
    ScopedConfigFolder config;
    testApplication();
    QObject owner;
    // The count of -1 is for a writer that the test ends with a signal instead of letting it
    // finish.
    QProcess* writer = startHistoryWriter(&owner, QStringLiteral("DEAD01"), -1);
    ASSERT_TRUE(writer->waitForStarted());
    {
        CalibrationHistory history(localSettings());
        // The kill must hit a writer that is well into its work, so at least 20 records have to be
        // visible first. A failed read counts as "not yet" and is tried again.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto records = history.recordsOf(QStringLiteral("DEAD01"));
                return records && records->size() >= 20;
            },
            20000));
    }
    ::kill(static_cast<pid_t>(writer->processId()), SIGKILL);
    // SIGKILL cannot be caught, so the writer gets no chance to roll back or close the file;
    // SQLite undoes an unfinished transaction when the file is next used. The process must be gone
    // before counting, or the numbers could still move.
    ASSERT_TRUE(writer->waitForFinished(5000));
    EXPECT_EQ(halfRecordsInFile(dataFilePath(QStringLiteral("workshop.sqlite"))), 0);

    CalibrationHistory history(localSettings());
    const auto before = history.recordsOf(QStringLiteral("DEAD01"));
    ASSERT_TRUE(before);
    // Seed 99 goes past a byte and wraps: value 1 is 99 * 3 + 1 = 298, stored as 42.
    ASSERT_TRUE(history.add(sampleRecord(QStringLiteral("DEAD01"), 99))) << "the file is still whole";
    // How many records the writer managed is not known beforehand, so the check is against the
    // count taken after its death.
    EXPECT_EQ(history.recordsOf(QStringLiteral("DEAD01"))->size(), before->size() + 1);
}

TEST(HistoryLocal, UnwritableFileIsSaidOnceAndRefused) {
    ScopedConfigFolder config;
    HistorySettings settings = localSettings();
    // SQLite creates a missing file but not a missing folder, so opening this path fails.
    settings.localPath = config.root() + QStringLiteral("/no-such-folder/workshop.sqlite");
    CalibrationHistory history(settings);
    QStringList notices;
    history.setNoticeHandler([&](const QString& n) { notices << n; });
    EXPECT_FALSE(history.add(sampleRecord(QStringLiteral("1234AB"), 1)));
    EXPECT_FALSE(history.add(sampleRecord(QStringLiteral("1234AB"), 2)));
    // Each refused add returns false to its caller, but the two together give one notice.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("История недоступна: "))) << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains(settings.localPath));
}

TEST(HistoryLocal, DatabaseOfALaterSchemaIsRefused) {
    ScopedConfigFolder config;
    {
        // The history is destroyed at the end of this block, before the test changes the version
        // through a connection of its own.
        CalibrationHistory history(localSettings());
        ASSERT_TRUE(history.add(sampleRecord(QStringLiteral("1234AB"), 1)));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bump"));
        db.setDatabaseName(dataFilePath(QStringLiteral("workshop.sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("UPDATE schema_version SET version = 7"));
    }
    // The connection may be removed only once db and the query on it are gone, hence the block
    // above; Qt warns about a connection still in use otherwise.
    QSqlDatabase::removeDatabase(QStringLiteral("bump"));
    CalibrationHistory history(localSettings());
    QStringList notices;
    history.setNoticeHandler([&](const QString& n) { notices << n; });
    // The record is refused rather than written into tables whose layout this program may not
    // know.
    EXPECT_FALSE(history.add(sampleRecord(QStringLiteral("1234AB"), 2)));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("более новой версией"))) << notices[0].toStdString();
}
