// A ledger file that is no database or is damaged is said at once as damaged
// and left as it was, whether opened as the file or read as a copy in memory;
// a copy in memory gives the records of the file it was taken from, also of a
// file left in WAL mode, and changes nothing in the file.

#include "ledger_fixture.h"

#include "ledger/ledger_schema.h"
#include "support/test_env.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace ledger;
using namespace ledger_test;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// SQLite's header with a page size of 3 bytes, which no database has.
QByteArray headerOfABadPageSize() {
    QByteArray header("SQLite format 3", 16);
    header += QByteArray::fromHex("0003010100402020");
    return header + QByteArray(4096 - header.size(), '\0');
}

struct DamagedFile {
    const char* what;
    QByteArray bytes;
};

const DamagedFile kDamagedFiles[] = {
    {"an options file", QByteArray("[History]\r\nServer=0\r\n")},
    {"a header and nothing after it", QByteArray("SQLite format 3", 16) + QByteArray(84, '\xff')},
    {"a page size of 3 bytes", headerOfABadPageSize()},
};

}  // namespace

TEST(LedgerFileCopy, ADamagedFileIsSaidAtOnceAndKept) {
    testApplication();
    ScopedConfigFolder config;
    const QString path = config.root() + QStringLiteral("/workshop.sqlite");
    for (const DamagedFile& damaged : kDamagedFiles) {
        SCOPED_TRACE(damaged.what);
        writeFile(path, damaged.bytes);
        for (const bool inMemory : {false, true}) {
            LedgerDatabase db =
                inMemory ? LedgerDatabase::sqliteImage(damaged.bytes) : LedgerDatabase::sqliteFile(path);
            const auto opened = db.open();
            ASSERT_FALSE(opened);
            EXPECT_EQ(db.lastFault(), LedgerFault::Other);
            EXPECT_TRUE(
                opened.error().startsWith(QStringLiteral("файл истории поврежден (") + db.description()))
                << opened.error().toStdString();
            const auto read = db.calibrationOf(QStringLiteral("1234AB"));
            EXPECT_FALSE(read);
        }
        EXPECT_EQ(fileBytes(path), damaged.bytes);
    }
}

TEST(LedgerFileCopy, ACopyInMemoryGivesTheRecordsOfTheFile) {
    testApplication();
    ScopedConfigFolder config;
    const QString path = config.root() + QStringLiteral("/workshop.sqlite");
    const CalibrationRecord calibration = sampleCalibration(QStringLiteral("1234AB"), 1);
    const ProgrammingRecord programming = sampleProgramming(QStringLiteral("1234AB"), 2);
    {
        LedgerDatabase file = LedgerDatabase::sqliteFile(path);
        ASSERT_TRUE(file.add(calibration, true));
        ASSERT_TRUE(file.add(programming, true));
        ASSERT_TRUE(file.add(sampleProgramming(QStringLiteral("5678CD"), 3)));
    }
    const QByteArray bytes = fileBytes(path);
    ASSERT_EQ(bytes.mid(18, 2), QByteArray("\x02\x02")) << "the file is left in WAL mode";

    LedgerDatabase copy = LedgerDatabase::sqliteImage(bytes);
    const auto station = copy.stationOf(QStringLiteral("1234AB"));
    ASSERT_TRUE(station) << station.error().toStdString();
    EXPECT_EQ(station->calibration, CalibrationRecords{calibration});
    EXPECT_EQ(station->programming, ProgrammingRecords{programming});
    const auto pending = copy.pendingCount();
    ASSERT_TRUE(pending);
    EXPECT_EQ(*pending, 2);
    // What the copy takes in stays in memory.
    ASSERT_TRUE(copy.add(sampleCalibration(QStringLiteral("1234AB"), 4)));
    EXPECT_EQ(copy.calibrationOf(QStringLiteral("1234AB"))->size(), 2u);
    EXPECT_EQ(fileBytes(path), bytes);
}

// A file whose tables compare serial numbers without regard to case: asked
// for "1234ab", it finds the rows of 1234AB (a damaged index can point at
// another station's rows the same way). Only the records that carry the
// serial number asked for come back.
TEST(LedgerFileCopy, AHostileFileGivesNoRecordOfAnotherStation) {
    testApplication();
    ScopedConfigFolder config;
    const QString path = config.root() + QStringLiteral("/workshop.sqlite");
    {
        DatabaseLook look(path);
        QSqlQuery q(QSqlDatabase::database(look.name, false));
        for (QString statement : schemaStatements(SqlDialect::Sqlite))
            ASSERT_TRUE(
                q.exec(statement.replace(QStringLiteral("serial_number TEXT NOT NULL"),
                                         QStringLiteral("serial_number TEXT COLLATE NOCASE NOT NULL"))));
    }
    {
        LedgerDatabase file = LedgerDatabase::sqliteFile(path);
        ASSERT_TRUE(file.add(sampleCalibration(QStringLiteral("1234AB"), 1)));
        ASSERT_TRUE(file.add(sampleProgramming(QStringLiteral("1234AB"), 2)));
    }
    const QByteArray bytes = fileBytes(path);
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "a copy in memory" : "the file");
        LedgerDatabase db = inMemory ? LedgerDatabase::sqliteImage(bytes) : LedgerDatabase::sqliteFile(path);
        const auto station = db.stationOf(QStringLiteral("1234ab"));
        ASSERT_TRUE(station) << station.error().toStdString();
        EXPECT_TRUE(station->calibration.empty());
        EXPECT_TRUE(station->programming.empty());
        const auto own = db.stationOf(QStringLiteral("1234AB"));
        ASSERT_TRUE(own);
        EXPECT_EQ(own->calibration.size(), 1u);
        EXPECT_EQ(own->programming.size(), 1u);
    }
}

// A file of the first schema with a trigger on its version: bringing it up to
// date runs no trigger of the file (one could run forever).
TEST(LedgerFileCopy, BringingAFileUpToDateRunsNoTriggerOfIt) {
    testApplication();
    ScopedConfigFolder config;
    const QString path = config.root() + QStringLiteral("/workshop.sqlite");
    const char* const kFile[] = {
        "CREATE TABLE schema_version (version INTEGER NOT NULL)",
        "INSERT INTO schema_version VALUES (1)",
        "CREATE TABLE fired (n INTEGER)",
        "CREATE TRIGGER on_version AFTER UPDATE ON schema_version BEGIN INSERT INTO fired VALUES (1); END",
    };
    {
        DatabaseLook look(path);
        QSqlQuery q(QSqlDatabase::database(look.name, false));
        for (const char* sql : kFile) ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    {
        LedgerDatabase db = LedgerDatabase::sqliteFile(path);
        const auto count = db.pendingCount();
        ASSERT_TRUE(count) << count.error().toStdString();
    }
    DatabaseLook look(path);
    EXPECT_EQ(look.count(QStringLiteral("SELECT version FROM schema_version")), kLedgerSchemaVersion);
    EXPECT_EQ(look.count(QStringLiteral("SELECT COUNT(*) FROM fired")), 0);
}
