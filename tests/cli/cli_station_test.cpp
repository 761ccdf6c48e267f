// t17k write / t17k read against the virtual station, and t17k-station run as
// a program.

#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/t17k_run.h"
#include "support/test_env.h"

#include "common/ini_document.h"
#include "programmer/plan/plan_file.h"

#include "common/serial_link.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>

using namespace transfer_test;

namespace {

// Hands the path back so that a call can stand inside an argument list. That return value is also
// why a failed save is reported with EXPECT and not ASSERT.
QString savePlan(const QString& path, const ProgrammerState& s) {
    EXPECT_TRUE(savePlanFile(path, s.table, s.generalSettings, s.BandCode, s.ModuleType).ok());
    return path;
}

// The common set-up of the station tests. Members are built from top to bottom and destroyed in
// reverse, so the configuration folder is in place before the station starts and outlives it.
struct CliBench {
    ScopedConfigFolder config;
    QTemporaryDir dir;
    StationFixture station;
    CliBench() { testApplication(); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

TEST(CliStation, WriteThenReadGivesThePlanBack) {
    CliBench b;
    ASSERT_TRUE(b.station.ok());
    const ProgrammerState plan = checkedPlan(12, kProfile400to486, 4);
    const QString path = savePlan(b.file("plan.ini"), plan);

    const CliRun w = t17k({"write", path, "--port", b.station.link()});
    EXPECT_EQ(w.code, 0) << w.err.toStdString();
    // After the write the station must hold the plan's image, with one exception: the serial
    // number stays the station's own. No memory was set in this test, so that is the default one.
    EXPECT_EQ(b.station->memory(), [&] {
        auto m = memoryOf(plan.image);
        m.serialNumber = vstation::defaultStationMemory().serialNumber;
        return m;
    }());
    EXPECT_TRUE(w.err.isEmpty()) << "no progress bar when stderr is no terminal";

    // The write above named the device by its path. The read goes by port number, through this
    // mapping, so both ways of naming a port are covered.
    b.station.mapToPort(5);
    const CliRun r = t17k({"read", "--port", "5", "-o", b.file("back.ini")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const auto loaded = loadPlanFile(b.file("back.ini"));
    ASSERT_TRUE((loaded).ok()) << loaded.error().toStdString();
    const ChannelPlan& back = (loaded).value();
    EXPECT_EQ(back.bandCode, 3);
    EXPECT_EQ(back.moduleType, 4);
    ASSERT_EQ(back.table.rows.size(), 12u);
    // Two fields whose text has to be rebuilt from the station's bytes: a word in place of a
    // frequency, and a tone with a decimal comma.
    EXPECT_EQ(back.table.rows[2][Column::Tx], QStringLiteral("РЕТР_ПР"));
    EXPECT_EQ(back.table.rows[1][Column::CtcTx], QStringLiteral("254,1"));

    // Without -o the plan goes to stdout in the form of the plan file, sections included.
    const CliRun printed = t17k({"read", "--port", b.station.link()});
    EXPECT_EQ(printed.code, 0);
    EXPECT_TRUE(printed.out.contains(QStringLiteral("[Общие установки]")));
}

TEST(CliStation, ExitCodesSayWhatHappened) {
    CliBench b;
    ASSERT_TRUE(b.station.ok());
    const QString plan = savePlan(b.file("plan.ini"), checkedPlan(3));
    ProgrammerState unchecked = checkedPlan(3);
    // A frequency the check refuses. Saving succeeds all the same, so the bad plan gets as far as
    // the write command, which has to stop it.
    unchecked.table.rows[0][Column::Rx] = QStringLiteral("1");
    const QString badPlan = savePlan(b.file("bad.ini"), unchecked);
    // Port 6 is a valid number but its mapping leads to a device that does not exist, so the
    // failure comes from opening it and not from reading the argument.
    writeOption(QStringLiteral("Ports"), QStringLiteral("COM6"), missingDevicePath());

    struct Case {
        const char* name;
        QStringList args;
        vstation::Faults faults;
        int code;
        const char* errContains;
    };
    vstation::Faults silent;
    silent.silent = true;
    vstation::Faults badImage;
    // Makes the station send an image with a channel count of 0, the number quoted in the expected
    // message.
    badImage.badImage = 0;
    const QString link = b.station.link();
    // Status 1 stands for a command that was understood but failed or was refused, by the station
    // or by the plan's check. Status 2 stands for bad arguments and for files or devices that
    // cannot be opened. An empty errContains matches any text.
    const Case cases[] = {
        {"write, silent station", {"write", plan, "--port", link}, silent, 1, "AK"},
        {"read, silent station", {"read", "--port", link}, silent, 1, "AK"},
        {"read, image outside the model", {"read", "--port", link}, badImage, 1, "число каналов 0"},
        {"write, plan refused by the check", {"write", badPlan, "--port", link}, {}, 1, ""},
        {"write, no port", {"write", plan}, {}, 2, "usage"},
        {"read, port out of range", {"read", "--port", "8"}, {}, 2, "1..7"},
        {"read, device missing", {"read", "--port", "6"}, {}, 2, "no-such-device"},
        {"write, plan missing", {"write", b.file("none.ini"), "--port", link}, {}, 2, ""},
        {"read, unknown option", {"read", "--port", link, "--fast"}, {}, 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case; the default-built faults of the later cases switch off what an
        // earlier one turned on.
        b.station->setFaults(c.faults);
        const CliRun run = t17k(c.args);
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.errContains))) << run.err.toStdString();
    }
}

TEST(CliStation, StationProgramServesUntilEndedAndKeepsItsState) {
    testApplication();
    ScopedConfigFolder config;
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("com3"));
    const QString state = dir.filePath(QStringLiteral("state.ini"));
    QProcess station;
    station.start(QStringLiteral(T17K_PATH_T17K_STATION), {"--link", link, "--state", state, "--unpaced"});
    // The program's first line of output is the link it serves. Waiting for it makes sure the link
    // is there before t17k tries to open it.
    ASSERT_TRUE(station.waitForReadyRead(60000));
    EXPECT_EQ(QString::fromLocal8Bit(station.readLine()).trimmed(), link);

    const QString plan = savePlan(dir.filePath(QStringLiteral("plan.ini")), checkedPlan(7));
    const CliRun w = t17k({"write", plan, "--port", link});
    EXPECT_EQ(w.code, 0) << w.err.toStdString();

    ::kill(static_cast<pid_t>(station.processId()), SIGTERM);
    ASSERT_TRUE(station.waitForFinished(30000));
    // A request to end is a normal end for this program: exit code 0, the link removed and the
    // state file written with what t17k had just sent.
    EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(link));
    const auto saved = loadIniFile(state);
    ASSERT_TRUE(saved);
    // Record07 is the last record of a seven-channel plan. Its 36 characters are two for each of
    // the 18 bytes a channel record has.
    EXPECT_TRUE(saved->value(QStringLiteral("Programmer"), QStringLiteral("Record07")).has_value());
    EXPECT_EQ(saved->readString(QStringLiteral("Programmer"), QStringLiteral("Record07"), {}).size(), 36);

    // A bad fault switch is a usage error.
    QProcess bad;
    bad.start(QStringLiteral(T17K_PATH_T17K_STATION), {"--link", link, "--fault", "loud"});
    ASSERT_TRUE(bad.waitForFinished(30000));
    EXPECT_EQ(bad.exitCode(), 2);
}

TEST(CliStation, WriteKeepsTheStationsPlanWritesAndVerifies) {
    CliBench b;
    ASSERT_TRUE(b.station.ok());
    // The station gets a plan unlike the one to be written, with six channels and another profile,
    // so a backup taken after the write instead of before it would not match.
    b.station->setMemory(stationOf(6, kProfile30to60, 3));
    const CliRun before = t17k({"read", "--port", b.station.link(), "-o", b.file("before.ini")});
    ASSERT_EQ(before.code, 0) << before.err.toStdString();
    // Drops the bytes of the preparing read, so the log compared at the end belongs to the write
    // command alone.
    b.station->clearLog();

    const ProgrammerState plan = checkedPlan(9);
    const CliRun w = t17k({"write", savePlan(b.file("plan.ini"), plan), "--port", b.station.link()});
    ASSERT_EQ(w.code, 0) << w.err.toStdString();
    const QStringList lines = w.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << w.out.toStdString();
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("Копия станции: "))) << lines[0].toStdString();
    // 15 is the length of the label before the path, its colon and space included.
    const QString backup = lines[0].mid(15);
    EXPECT_EQ(QFileInfo(backup).dir().path(),
              QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("sorvel-t17k/backups"));
    EXPECT_TRUE(QFileInfo(backup).fileName().startsWith(QStringLiteral("170001 20")));
    QFile a(backup), e(b.file("before.ini"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && e.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), e.readAll());  // the backup is the station's previous plan
    // The size is a head of 26 bytes and 18 bytes a channel: 26 + 9 * 18 = 188.
    EXPECT_EQ(lines[1], QStringLiteral("Записано каналов: 9 (188 байт)"));
    EXPECT_EQ(lines[2], QStringLiteral("Проверено: записанное совпадает со станцией"));
    // Read, write, read back.
    std::vector<std::uint8_t> expected{kReadCommand};
    const auto written = writeStream(plan.image);
    expected.insert(expected.end(), written.begin(), written.end());
    expected.push_back(kReadCommand);
    EXPECT_EQ(b.station->received(), expected);
}

TEST(CliStation, WriteWithoutBackupAndVerifyIsTheBareWrite) {
    CliBench b;
    ASSERT_TRUE(b.station.ok());
    const ProgrammerState plan = checkedPlan(5);
    const CliRun w = t17k({"write", savePlan(b.file("plan.ini"), plan), "--port", b.station.link(),
                           "--no-backup", "--no-verify"});
    EXPECT_EQ(w.code, 0) << w.err.toStdString();
    // Here 26 + 5 * 18 = 116 bytes, and this is the only line printed, since there is no backup or
    // verification to report.
    EXPECT_EQ(w.out, QStringLiteral("Записано каналов: 5 (116 байт)\n"));
    // Exactly the write stream: no read command before it or after it.
    EXPECT_EQ(b.station->received(), writeStream(plan.image));
    EXPECT_FALSE(QDir(qEnvironmentVariable("XDG_DATA_HOME")).exists(QStringLiteral("sorvel-t17k/backups")));
}

TEST(CliStation, WriteFailuresStopWhereTheyShould) {
    CliBench b;
    ASSERT_TRUE(b.station.ok());
    const ProgrammerState plan = checkedPlan(3);
    const QString path = savePlan(b.file("plan.ini"), plan);
    const vstation::StationMemory before = b.station->memory();

    // A backup that does not come in: not one byte of the write is sent.
    vstation::Faults cut;
    // The station takes the read command but its answer is cut off before the first byte, so the
    // backup cannot be completed.
    cut.stopAfter = 0;
    b.station->setFaults(cut);
    CliRun run = t17k({"write", path, "--port", b.station.link()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("запись не начата"))) << run.err.toStdString();
    // The one byte received is the backup's read command. Together with the unchanged memory it
    // shows that the write had not begun.
    EXPECT_EQ(b.station->received(), std::vector<std::uint8_t>{kReadCommand});
    EXPECT_EQ(b.station->memory(), before);

    // A byte the station keeps changed: status 3, named by channel and column.
    vstation::Faults corrupt;
    // An offset into the image: 26 bytes of head and two records of 18 bytes are passed over, and
    // the field's own offset is added.
    corrupt.corrupt = 26 + 18 * 2 + record::ChannelNumber;  // the third record's number
    b.station->setFaults(corrupt);
    // Skips the backup but keeps the verification, which is the step that can notice the changed
    // byte. The plan said 3 and the station kept 2, hence status 3 and a message with both values.
    run = t17k({"write", path, "--port", b.station.link(), "--no-backup"});
    EXPECT_EQ(run.code, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Канал 3, № кан.: записано 3, в станции 2")))
        << run.err.toStdString();
}

namespace {

// t17k started as a process, to be stopped by a signal in the middle.
struct RunningT17k {
    // QProcess ends a program that is still running when it is destroyed, so a failed ASSERT in
    // the middle of a test does not leave t17k behind on the port.
    QProcess process;
    explicit RunningT17k(const QStringList& args) { process.start(QStringLiteral(T17K_PATH_T17K), args); }
};

// Tests the condition about every 5 ms and gives up once ms has passed. The condition comes first,
// so one that already holds returns true without any wait.
bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(5);
    }
    return true;
}

}  // namespace

TEST(CliStation, SignalsStopTheExchangeWithThePortClosed) {
    struct Case {
        const char* name;
        bool write;
        int signal;
        int status;
        const char* says;
    };
    // The statuses follow the shell's rule of 128 plus the signal number: SIGINT is 2 and gives
    // 130, SIGTERM is 15 and gives 143. The message depends on the direction, because a stopped
    // write may have changed part of the station while a stopped read has merely saved nothing.
    const Case cases[] = {
        {"write, Ctrl+C", true, SIGINT, 130, "станция может хранить часть нового плана"},
        {"write, SIGTERM", true, SIGTERM, 143, "станция может хранить часть нового плана"},
        {"read, Ctrl+C", false, SIGINT, 130, "ничего не сохранено"},
        {"read, SIGTERM", false, SIGTERM, 143, "ничего не сохранено"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testApplication();
        ScopedConfigFolder config;
        QTemporaryDir dir;
        StationFixtureOptions paced;
        paced.paced = true;  // 99 channels take seconds either way
        StationFixture station(paced);
        ASSERT_TRUE(station.ok());
        // The read cases need a long answer just as the write cases need a long plan, so the
        // station is filled with 99 channels as well.
        station->setMemory(stationOf(99));
        const QString out = dir.filePath(QStringLiteral("read.ini"));
        const QStringList args =
            c.write
                ? QStringList{"write", savePlan(dir.filePath(QStringLiteral("plan.ini")), checkedPlan(99)),
                              "--port", station.link(), "--no-backup"}
                : QStringList{"read", "--port", station.link(), "-o", out};
        RunningT17k t(args);
        ASSERT_TRUE(t.process.waitForStarted(30000));
        // Well inside the exchange: some bytes of the write in, or the read's stream under way.
        ASSERT_TRUE(waitFor(
            [&] { return c.write ? station->received().size() > 40 : station->sent().size() > 40; }, 60000))
            << "the exchange never got under way";
        ::kill(static_cast<pid_t>(t.process.processId()), c.signal);
        ASSERT_TRUE(t.process.waitForFinished(30000));
        EXPECT_EQ(station->completedWrites(), 0) << "stopped inside the exchange, not at its end";
        // A normal exit means that t17k caught the signal and ended by itself. A process killed by
        // the signal would be reported as CrashExit and would have had no chance to print its
        // messages.
        EXPECT_EQ(t.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(t.process.exitCode(), c.status);
        const QString err = QString::fromUtf8(t.process.readAllStandardError());
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("порт закрыт"))) << err.toStdString();
        // Matters for the read cases, where -o names this file: a read that was cut short must not
        // leave a partial plan behind.
        EXPECT_FALSE(QFile::exists(out));
        // The port is free again and the write stopped.
        const auto received = station->received().size();
        QThread::msleep(100);  // nothing more comes in
        EXPECT_EQ(station->received().size(), received);
        auto probe = makeSerialLink();
        EXPECT_TRUE(probe->open(station.link(), SerialSettings{})) << probe->error().toStdString();
    }
}
