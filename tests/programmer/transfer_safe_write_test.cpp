// Backup, write and read-back verify of one station over a real
// pseudo-terminal against the virtual station.

#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/hex_byte.h"
#include "programmer/link/safe_write.h"
#include "programmer/link/station_backup.h"
#include "programmer/link/write_verify.h"
#include "programmer/plan/plan_file.h"
#include "support/test_files.h"
#include "tools/virtual-station/station_faults.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace transfer_test;

namespace {

// One virtual station with its open protocol, a scratch configuration and a scratch backup folder.
// Members are destroyed in reverse order, so protocol goes before the station whose link it
// opened.
struct Bench {
    ScopedConfigFolder config;
    StationFixture station;
    QTemporaryDir backups;
    std::unique_ptr<StationProtocol> protocol;
    Bench() {
        testApplication();
        protocol = openStationProtocol(station.link());
    }
    SafeWriteOptions options(bool backup = true, bool verify = true) const {
        SafeWriteOptions o;
        o.backup = backup;
        o.verify = verify;
        o.backupFolder = backups.path();
        return o;
    }
};

// Collects phase names and indicator texts in the order they are reported. The callbacks capture
// this, so the recorder must stay in place until the exchange is over.
struct PhaseRecorder {
    QStringList phases;
    QStringList indicators;
    TransferEvents events() {
        TransferEvents e;
        e.phase = [this](const QString& p) { phases << p; };
        e.indicator = [this](const QString& t) { indicators << t; };
        return e;
    }
};

// What a whole read of these bytes hands back.
ReadResult completeRead(const std::vector<std::uint8_t>& stream) {
    ReadResult read;
    const Result<StationImage> image = decodeReadImage(stream);
    EXPECT_TRUE(image.ok()) << image.error().toStdString();
    if (image) read.image = *image;
    read.received = static_cast<int>(stream.size());
    // A stream that does not decode leaves the read neither sized nor complete, with the default
    // image.
    read.sized = read.complete = image.ok();
    return read;
}

// The plan file of a station memory as a read shows it.
QByteArray planFileOfStation(const vstation::StationMemory& memory, const QString& path) {
    // Takes the memory through the read stream, the decoder and the plan to a file, so that a
    // backup can be compared with it byte for byte.
    const ReadResult read = completeRead(vstation::readStream(memory));
    auto plan = planOfStationRead(read);
    EXPECT_TRUE(plan.ok()) << plan.error().toStdString();
    EXPECT_TRUE(
        savePlanFile(path, plan->table, plan->generalSettings, plan->BandCode, plan->ModuleType).ok());
    return fileBytes(path);
}

}  // namespace

// Runs the full sequence for each profile in kProfiles with 1, 10 and 99 channels, on a fresh
// bench each time so that no backup or memory carries over.
TEST(SafeWrite, VerifyPassesOnEveryProfileAtOneTenAndNinetyNineChannels) {
    for (const StationProfile* profile : kProfiles)
        for (const int count : {1, 10, 99}) {
            SCOPED_TRACE(std::string(profile->caption) + " " + std::to_string(count));
            Bench bench;
            ASSERT_TRUE(bench.station.ok()) << bench.station.error().toStdString();
            // Copied now because the write replaces the memory, and the backup is checked against
            // this state.
            const vstation::StationMemory before = bench.station->memory();
            const ProgrammerState plan = checkedPlan(count, *profile, 2);
            PhaseRecorder r;
            const SafeWriteReport report =
                writeWithBackupAndVerify(*bench.protocol, plan.image, bench.options(), r.events(), nullptr);
            EXPECT_TRUE(report.ok()) << report.message.toStdString()
                                     << report.differences.join('\n').toStdString();
            EXPECT_TRUE(report.verified);
            EXPECT_EQ(report.phase, SafeWritePhase::Verify);
            EXPECT_EQ(r.phases, (QStringList{"Копия станции", "Запись", "Проверка"}));
            // Each phase shows its own text and then the dashes: the backup and the verify both
            // read, hence ПП before and after the write's ПР.
            EXPECT_EQ(r.indicators, (QStringList{"ПП", "- -", "ПР", "- -", "ПП", "- -"}));
            // 26 bytes ahead of the records and 18 for each channel: 44 for one channel, 206 for
            // ten, 1808 for 99.
            EXPECT_EQ(report.bytesSent, 26 + 18 * count);
            EXPECT_EQ(bench.station->memory(), memoryOf(plan.image));
            // The backup is the station's plan before the write.
            ASSERT_FALSE(report.backupPath.isEmpty());
            EXPECT_EQ(QFileInfo(report.backupPath).dir().path(), QDir(bench.backups.path()).path());
            EXPECT_TRUE(QFileInfo(report.backupPath).fileName().startsWith(QStringLiteral("170001 ")));
            EXPECT_EQ(fileBytes(report.backupPath),
                      planFileOfStation(before, bench.backups.filePath(QStringLiteral("expected.ini"))));
        }
}

TEST(SafeWrite, VerifyFindsAByteTheStationKeptChanged) {
    const ProgrammerState plan = checkedPlan(12);
    // Eleven records of 18 bytes precede channel 12's, so it starts at 26 + 198 = 224 in the
    // stream.
    const int record12 = 26 + 18 * 11;
    struct Case {
        int byte;  // in the write stream, 20 being byte 0
        const char* finding;
    };
    // The kept values differ in the lowest bit: 8 becomes 9, 12 becomes 13, 0 becomes 1. The first
    // three bytes are reported by the name of their setting or column, the last two by their
    // position in the record. Where the text stops after "записано ", the values are left open and
    // the prefix alone is matched.
    const Case cases[] = {
        {2, "Громкость: записано 8, в станции 9"},
        {record12 + record::RxCode + 1, "Канал 12, Rx, кГц: записано "},
        {record12 + record::ChannelNumber, "Канал 12, № кан.: записано 12, в станции 13"},
        {record12 + record::RxCode + 2, "Канал 12, байт 4 записи: записано "},
        {record12 + record::Reserved, "Канал 12, байт 17 записи: записано 0, в станции 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finding);
        Bench bench;
        ASSERT_TRUE(bench.station.ok());
        vstation::Faults faults;
        faults.corrupt = c.byte;
        bench.station->setFaults(faults);
        const SafeWriteReport report =
            writeWithBackupAndVerify(*bench.protocol, plan.image, bench.options(false, true), {}, nullptr);
        EXPECT_FALSE(report.ok());
        EXPECT_FALSE(report.verified);
        // The exchange itself ran to its end; ok() is false because the comparison failed, not the
        // link.
        EXPECT_EQ(report.end, TransferEnd::Done);
        ASSERT_EQ(report.differences.size(), 1) << report.differences.join('\n').toStdString();
        EXPECT_TRUE(report.differences[0].startsWith(QString::fromUtf8(c.finding)))
            << report.differences[0].toStdString();
    }
}

TEST(SafeWrite, DifferenceNamesChannelColumnAndBothValues) {
    const ProgrammerState plan = checkedPlan(12);
    // 150250,00 written, 150262,50 held: one step of 12,5 kHz more.
    ProgrammerState p = plan;
    // Row 11 is channel 12. The image holds the old frequency until RunDataCheck runs again.
    p.table.rows[11][Column::Rx] = QStringLiteral("150250");
    // Tick 0 alone, the module type checkedPlan uses by default, so both images are built for the
    // same module as the plan.
    std::array<bool, 6> ticks{true};
    ASSERT_TRUE(RunDataCheck(p, ticks).passed);
    ProgrammerState q = plan;
    q.table.rows[11][Column::Rx] = QStringLiteral("150262,5");
    ASSERT_TRUE(RunDataCheck(q, ticks).passed);
    const auto differences = writeDifferences(p.image, q.image);
    EXPECT_EQ(differences, QStringList{"Канал 12, Rx, кГц: записано 150250,00, в станции 150262,50"});
}

// The write may begin only once the station's backup is saved. Two failures are tried: the read
// times out, then the read succeeds but its file cannot be stored.
TEST(SafeWrite, FailedBackupStopsTheWriteBeforeItsFirstByte) {
    Bench bench;
    ASSERT_TRUE(bench.station.ok());
    const vstation::StationMemory before = bench.station->memory();
    const ProgrammerState plan = checkedPlan(5);

    vstation::Faults stop;
    stop.stopAfter = 0;  // takes 30, sends nothing
    bench.station->setFaults(stop);
    SafeWriteReport report =
        writeWithBackupAndVerify(*bench.protocol, plan.image, bench.options(), {}, nullptr);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.phase, SafeWritePhase::Backup);
    EXPECT_EQ(report.end, TransferEnd::TimedOut);
    EXPECT_TRUE(report.message.contains(QStringLiteral("запись не начата"))) << report.message.toStdString();
    // The lone byte is the backup's read command, which shows that no write byte followed.
    EXPECT_EQ(bench.station->received(), std::vector<std::uint8_t>{kReadCommand});
    EXPECT_EQ(bench.station->memory(), before);
    EXPECT_TRUE(QDir(bench.backups.path()).isEmpty());

    // A backup that cannot be saved stops it too.
    bench.station->setFaults({});
    // Without this the log would still hold the first attempt's read command and the comparison
    // below would fail.
    bench.station->clearLog();
    SafeWriteOptions options = bench.options();
    options.backupFolder = bench.backups.filePath(QStringLiteral("a file"));
    // An ordinary file now has the backup folder's name, so no backup can be stored inside it.
    QFile blocker(options.backupFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    report = writeWithBackupAndVerify(*bench.protocol, plan.image, options, {}, nullptr);
    EXPECT_FALSE(report.ok());
    EXPECT_TRUE(report.backupSaveFailed);
    EXPECT_TRUE(report.message.startsWith(QStringLiteral("Копия станции не сохранена")))
        << report.message.toStdString();
    EXPECT_EQ(bench.station->received(), std::vector<std::uint8_t>{kReadCommand});
    EXPECT_EQ(bench.station->memory(), before);
}

TEST(SafeWrite, WithoutBackupAndVerifyItIsTheBareWrite) {
    Bench bench;
    ASSERT_TRUE(bench.station.ok());
    const ProgrammerState plan = checkedPlan(4);
    const SafeWriteReport report =
        writeWithBackupAndVerify(*bench.protocol, plan.image, bench.options(false, false), {}, nullptr);
    EXPECT_TRUE(report.ok());
    EXPECT_FALSE(report.verified);
    EXPECT_TRUE(report.backupPath.isEmpty());
    // The log equals the write stream exactly, so no read came before or after the write.
    EXPECT_EQ(bench.station->received(), writeStream(plan.image));
}

TEST(SafeWrite, FiftyNewestBackupsKeptPerSerialNumber) {
    QTemporaryDir folder;
    const ReadResult read = completeRead(vstation::readStream(vstation::defaultStationMemory()));
    // Older by date than the backups below, yet it must survive because the limit counts files per
    // serial number.
    QFile other(folder.filePath(QStringLiteral("AA0001 2020-01-01 00-00-00.ini")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    const QDateTime start(QDate(2026, 12, 24), QTime(5, 0, 0));
    QString first, last;
    // One second apart gives 53 distinct names, 05-00-00 to 05-00-52. With a limit of 50 the first
    // three go, and 05-00-03 is the oldest left.
    for (int i = 0; i < 53; ++i) {
        const Result<QString> saved = saveStationBackup(read, folder.path(), 50, start.addSecs(i));
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        if (i == 0) first = *saved;
        last = *saved;
    }
    EXPECT_EQ(QFileInfo(last).fileName(), QStringLiteral("170001 2026-12-24 05-00-52.ini"));
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("170001 *.ini")}, QDir::Files).size(), 50);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("170001 2026-12-24 05-00-03.ini"))));
    EXPECT_TRUE(other.exists());
}

TEST(SafeWrite, TheStationsCorruptFaultIsReadFromItsText) {
    vstation::Faults faults;
    const Result<> added = vstation::addFault(QStringLiteral("corrupt=26"), faults);
    EXPECT_TRUE(added.ok()) << added.error().toStdString();
    EXPECT_EQ(faults.corrupt, 26);
    // Index 0 is the command byte and is refused, as are a missing and a non-numeric value;
    // corrupt keeps its default of -1.
    for (const char* bad : {"corrupt=0", "corrupt", "corrupt=x"}) {
        vstation::Faults f;
        EXPECT_FALSE(vstation::addFault(QString::fromLatin1(bad), f).ok()) << bad;
        EXPECT_EQ(f.corrupt, -1);
    }
}
