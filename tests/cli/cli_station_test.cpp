// t17k write / t17k read against the virtual station, and t17k-station run as
// a program.

#include "cli/cli_run.h"
#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/ini_document.h"
#include "programmer/plan/plan_file.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace transfer_test;

namespace {

QString savePlan(const QString& path, const ProgrammerState& s) {
    EXPECT_TRUE(savePlanFile(path, s.table, s.generalSettings, s.BandCode, s.ModuleType).ok());
    return path;
}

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
    EXPECT_EQ(b.station->memory(), [&] {
        auto m = memoryOf(plan.image);
        m.serialNumber = vstation::defaultStationMemory().serialNumber;
        return m;
    }());
    EXPECT_TRUE(w.err.isEmpty()) << "no progress bar when stderr is no terminal";

    b.station.mapToPort(5);
    const CliRun r = t17k({"read", "--port", "5", "-o", b.file("back.ini")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const auto loaded = loadPlanFile(b.file("back.ini"));
    ASSERT_TRUE((loaded).ok()) << loaded.error().toStdString();
    const ChannelPlan& back = (loaded).value();
    EXPECT_EQ(back.bandCode, 3);
    EXPECT_EQ(back.moduleType, 4);
    ASSERT_EQ(back.table.rows.size(), 12u);
    EXPECT_EQ(back.table.rows[2][Column::Tx], QStringLiteral("РЕТР_ПР"));
    EXPECT_EQ(back.table.rows[1][Column::CtcTx], QStringLiteral("254,1"));

    const CliRun printed = t17k({"read", "--port", b.station.link()});
    EXPECT_EQ(printed.code, 0);
    EXPECT_TRUE(printed.out.contains(QStringLiteral("[Общие установки]")));
}

TEST(CliStation, ExitCodesSayWhatHappened) {
    CliBench b;
    ASSERT_TRUE(b.station.ok());
    const QString plan = savePlan(b.file("plan.ini"), checkedPlan(3));
    ProgrammerState unchecked = checkedPlan(3);
    unchecked.table.rows[0][Column::Rx] = QStringLiteral("1");
    const QString badPlan = savePlan(b.file("bad.ini"), unchecked);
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
    badImage.badImage = 0;
    const QString link = b.station.link();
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
    ASSERT_TRUE(station.waitForReadyRead(5000));
    EXPECT_EQ(QString::fromLocal8Bit(station.readLine()).trimmed(), link);

    const QString plan = savePlan(dir.filePath(QStringLiteral("plan.ini")), checkedPlan(7));
    const CliRun w = t17k({"write", plan, "--port", link});
    EXPECT_EQ(w.code, 0) << w.err.toStdString();

    ::kill(static_cast<pid_t>(station.processId()), SIGTERM);
    ASSERT_TRUE(station.waitForFinished(5000));
    EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(link));
    const auto saved = loadIniFile(state);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->value(QStringLiteral("Programmer"), QStringLiteral("Record07")).has_value());
    EXPECT_EQ(saved->readString(QStringLiteral("Programmer"), QStringLiteral("Record07"), {}).size(), 36);

    // A bad fault switch is a usage error.
    QProcess bad;
    bad.start(QStringLiteral(T17K_PATH_T17K_STATION), {"--link", link, "--fault", "loud"});
    ASSERT_TRUE(bad.waitForFinished(5000));
    EXPECT_EQ(bad.exitCode(), 2);
}
