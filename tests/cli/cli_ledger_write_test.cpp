// t17k write and t17k read in the workshop ledger, against the virtual
// station: a write records the station's backup, the write and its verify
// with the plan texts; a write that broke off records how far it got; the
// plan of the record before a write, printed by t17k station --plan and
// written back, leaves the station as it was before that write.

#include "support/t17k_run.h"
#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/config_folder.h"
#include "common/cp1251.h"
#include "common/hex_byte.h"
#include "ledger/ledger_sync.h"
#include "programmer/plan/plan_file.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace transfer_test;

namespace {

struct LedgerBench {
    ScopedConfigFolder config;
    QTemporaryDir dir;
    StationFixture station;
    LedgerBench() { testApplication(); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString plan(const char* name, const ProgrammerState& s) const {
        const QString path = file(name);
        EXPECT_TRUE(savePlanFile(path, s.table, s.generalSettings, s.BandCode, s.ModuleType).ok());
        return path;
    }
};

QString stationSerial() {
    const auto s = vstation::defaultStationMemory().serialNumber;
    return HexByte(s[0]) + HexByte(s[1]) + HexByte(s[2]);
}

ledger::ProgrammingRecords programmingRecords() {
    ledger::LedgerSync sync(ledger::readLedgerSettings());
    const auto reading = sync.readStation(stationSerial());
    EXPECT_TRUE(reading) << reading.error().toStdString();
    return reading ? reading->records.programming : ledger::ProgrammingRecords{};
}

QStringList actionsAndOutcomes(const ledger::ProgrammingRecords& records) {
    QStringList list;
    for (const auto& r : records) list << r.action + QLatin1Char('/') + r.outcome;
    return list;
}

}  // namespace

TEST(CliLedgerWrite, AWriteRecordsBackupWriteAndVerifyAndThePlanBeforeBringsTheStationBack) {
    LedgerBench b;
    ASSERT_TRUE(b.station.ok());
    const QString first = b.plan("first.ini", checkedPlan(5, kProfile400to486, 4));
    ASSERT_EQ(t17k({"write", first, "--port", b.station.link()}).code, 0);
    const auto before = b.station->memory();

    const QString second = b.plan("second.ini", checkedPlan(12, kProfile400to486, 4));
    const CliRun w = t17k({"write", second, "--port", b.station.link()});
    ASSERT_EQ(w.code, 0) << w.err.toStdString();
    const auto records = programmingRecords();
    ASSERT_EQ(actionsAndOutcomes(records).mid(0, 3),
              (QStringList{"verify/verify passed", "write/done", "backup/done"}));
    EXPECT_EQ(records[1].planName, QStringLiteral("second.ini"));
    QFile secondFile(second);
    ASSERT_TRUE(secondFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(*encodeCp1251(records[1].planText), secondFile.readAll()) << "the plan as written, to the byte";
    EXPECT_EQ(records[1].port, b.station.link());
    EXPECT_FALSE(records[1].bench.isEmpty());
    EXPECT_TRUE(records[2].planText.contains(QStringLiteral("[Общие установки]")))
        << "the station's plan before";

    // The plan before the second write, from the ledger, written back.
    QProcess printed;
    printed.setStandardOutputFile(b.file("before.ini"));
    printed.start(QStringLiteral(T17K_PATH_T17K), {QStringLiteral("station"), stationSerial(),
                                                   QStringLiteral("--plan"), QStringLiteral("2")});
    ASSERT_TRUE(printed.waitForFinished(60000));
    ASSERT_EQ(printed.exitCode(), 0);
    const CliRun back = t17k({"write", b.file("before.ini"), "--port", b.station.link()});
    ASSERT_EQ(back.code, 0) << back.err.toStdString();
    EXPECT_EQ(b.station->memory(), before);

    // A read is a record with the plan it read.
    const CliRun r = t17k({"read", "--port", b.station.link(), "-o", b.file("read.ini")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const auto afterRead = programmingRecords();
    EXPECT_EQ(afterRead.front().action, ledger::kActionRead);
    QFile readFile(b.file("read.ini"));
    ASSERT_TRUE(readFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(*encodeCp1251(afterRead.front().planText), readFile.readAll());
}

TEST(CliLedgerWrite, AWriteThatBrokeOffRecordsHowFarItGot) {
    LedgerBench b;
    ASSERT_TRUE(b.station.ok());
    const QString plan = b.plan("plan.ini", checkedPlan(12, kProfile400to486, 4));
    b.station->setFaults({.stopAfter = 60});
    const CliRun w = t17k({"write", plan, "--port", b.station.link()});
    EXPECT_EQ(w.code, 1) << w.err.toStdString();
    const auto records = programmingRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().action, ledger::kActionWrite);
    EXPECT_EQ(records.front().outcome, ledger::kOutcomeBrokenOff);
    EXPECT_TRUE(records.front().outcomeDetail.startsWith(QStringLiteral("after ")))
        << records.front().outcomeDetail.toStdString();
}

TEST(CliLedgerWrite, AStationWhoseMemoryFailsTheChecksIsWrittenWithItsRawBytesKept) {
    LedgerBench b;
    ASSERT_TRUE(b.station.ok());
    const QString plan = b.plan("plan.ini", checkedPlan(6, kProfile400to486, 4));
    struct Case {
        const char* name;
        vstation::Faults faults;
        bool written;
    };
    const Case cases[] = {
        {"blank or damaged memory", {.badImage = vstation::kDefaultBadImageCount}, true},
        {"no answer", {.silent = true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = b.station->memory();
        b.station->setFaults(c.faults);
        const CliRun w = t17k({"write", plan, "--port", b.station.link()});
        EXPECT_EQ(b.station->memory() != before, c.written) << w.err.toStdString();
        if (!c.written) {
            EXPECT_EQ(w.code, 1);
            continue;
        }
        EXPECT_TRUE(w.out.contains(QStringLiteral("План станции не удалось разобрать")) ||
                    w.err.contains(QStringLiteral("План станции не удалось разобрать")))
            << w.out.toStdString() << w.err.toStdString();
        const QStringList kept = QDir(dataFilePath(QStringLiteral("backups")))
                                     .entryList({stationSerial() + QStringLiteral(" *.hex")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << w.out.toStdString();
        QFile hex(QDir(dataFilePath(QStringLiteral("backups"))).filePath(kept[0]));
        ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
        const QByteArray hexText = hex.readAll();
        EXPECT_TRUE(hexText.startsWith(stationSerial().left(2).toLatin1() + ' ')) << hexText.toStdString();
        const auto records = programmingRecords();
        const QStringList order = actionsAndOutcomes(records);
        const qsizetype backup = order.indexOf(QStringLiteral("backup/done"));
        ASSERT_GE(backup, 0) << order.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(*encodeCp1251(records[static_cast<std::size_t>(backup)].planText), hexText);
        EXPECT_EQ(records[static_cast<std::size_t>(backup)].planName, kept[0]);
        EXPECT_TRUE(order.contains(QStringLiteral("write/done")));
    }
}
