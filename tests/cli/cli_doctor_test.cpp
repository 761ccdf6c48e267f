// t17k doctor on pseudo-terminals: a station that answers, one that stays
// silent, a device another program holds, one this user may not open.

#include "support/station_fixture.h"
#include "support/t17k_run.h"
#include "support/test_env.h"

#include "common/serial_link.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// t17k-station as a program of its own, so that this test process is not
// the other end of its pseudo-terminal.
class StationProgram {
public:
    StationProgram() {
        process_.start(QStringLiteral(T17K_PATH_T17K_STATION),
                       {QStringLiteral("--link"), link(), QStringLiteral("--unpaced")});
        // The program's first output is taken as the sign that it is ready. The wait gives false
        // after 60 s, or sooner if the process ends or never starts; tests must look at started()
        // before they use the link.
        started_ = process_.waitForReadyRead(60000);
    }
    // Ends the program while the folder with its link still exists: process_ is declared after
    // dir_ and is therefore destroyed before it.
    ~StationProgram() {
        process_.terminate();
        process_.waitForFinished();
    }
    bool started() const { return started_; }
    QString link() const { return dir_.filePath(QStringLiteral("station")); }
    // Follows the link to the device itself, and is empty while the link does not exist. Another
    // user needs this path, since a QTemporaryDir folder is open to its owner alone.
    QString node() const { return QFileInfo(link()).canonicalFilePath(); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    bool started_ = false;
};

}  // namespace

TEST(CliDoctor, AStationThatAnswersOnAMappedPort) {
    testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    // Port 3 now leads to the pseudo-terminal, and the report must show this from both sides: the
    // device with its COM3, and COM3 with the device and the file that maps it.
    station.mapToPort(3);

    const CliRun r = t17k({"doctor", "--port", "3"});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // The text stops at the arrow because the pseudo-terminal's own name changes from run to run.
    EXPECT_TRUE(r.out.contains(station.link() + QStringLiteral(" -> ")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("(псевдотерминал; COM3)"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("COM3 -> ") + station.link() +
                               QStringLiteral(" (из V314Options.ini)")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("станция ответила (байт 175) через "))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Итог: препятствий не найдено.")));
}

TEST(CliDoctor, AStationThatStaysSilent) {
    testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    // The device still opens, so doctor gets as far as waiting for an answer and must report the
    // silence itself.
    station->setFaults({.silent = true});

    const CliRun r = t17k({"doctor", "--port", station.link()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("! станция не ответила за 201 мс"))) << r.out.toStdString();
}

TEST(CliDoctor, ADeviceAnotherProgramHolds) {
    testApplication();
    ScopedConfigFolder config;
    StationProgram station;
    ASSERT_TRUE(station.started());
    const auto holder = makeSerialLink();
    // This process keeps the device open while doctor runs as its child, so the pid expected below
    // is the test's own. The holder has to live until doctor has ended.
    ASSERT_TRUE(holder->open(station.link(), SerialSettings{})) << holder->error().toStdString();

    const CliRun r = t17k({"doctor", "--port", station.link()});
    EXPECT_EQ(r.code, 1);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_TRUE(r.out.contains(QStringLiteral("! открыто другой программой: ")) &&
                r.out.contains(QStringLiteral("(pid ") + pid + QLatin1Char(')')))
        << r.out.toStdString();
    // A second finding beside the holder's pid: doctor also tries the port and reports why it did
    // not open.
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("! порт не открылся: Устройство %1 занято другой программой.").arg(station.link())))
        << r.out.toStdString();
}

TEST(CliDoctor, ADeviceThisUserMayNotOpen) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a device to the group dialout and run t17k as nobody";
    // Null when the group does not exist; otherwise it points to static storage that a later group
    // lookup may overwrite.
    const group* dialout = ::getgrnam("dialout");
    if (!dialout) GTEST_SKIP() << "this system has no group dialout";
    StationProgram station;
    ASSERT_TRUE(station.started());
    const QByteArray node = station.node().toLocal8Bit();
    // Owner root, group dialout and mode 0660 leave read and write to those two alone. The user
    // nobody, with its extra groups cleared, is neither, so the device must refuse it.
    ASSERT_EQ(::chown(node.constData(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(node.constData(), 0660), 0);

    // Stands in for ScopedConfigFolder, as doctor runs here under another user. The folder is
    // opened to 0755 because QTemporaryDir makes it for its owner alone, and both variables below
    // point the child to it.
    QTemporaryDir config;
    ::chmod(config.path().toLocal8Bit().constData(), 0755);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("HOME"), config.path());
    p.setProcessEnvironment(env);
    // setpriv changes user and group and then becomes the command that follows, so the exit code
    // read below is doctor's.
    p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                        QStringLiteral("--clear-groups"), QStringLiteral(T17K_PATH_T17K),
                                        QStringLiteral("doctor"), QStringLiteral("--port"), station.node()});
    // Also false when setpriv could not be started at all.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(
        QStringLiteral("! нет доступа на чтение и запись (группа устройства \"dialout\"): "
                       "выполните: sudo usermod -aG dialout nobody и войдите в систему заново.")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("! порт не открылся: Нет доступа к устройству")))
        << out.toStdString();
}

TEST(CliDoctor, PortsWithoutADeviceAndUsageErrors) {
    testApplication();
    ScopedConfigFolder config;
    // COM6 is mapped, but to a path where nothing exists, so the lookup succeeds and the device
    // check fails.
    writeOption(QStringLiteral("Ports"), QStringLiteral("COM6"), missingDevicePath());

    CliRun r = t17k({"doctor", "--port", "6"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(missingDevicePath() + QStringLiteral(" (COM6)\n    ! устройства нет")))
        << r.out.toStdString();
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("Подробнее о линии: t17k doctor --port ") + missingDevicePath()));

    // Wrong usage ends with 2 and speaks on standard error, while a fault found on a port ends
    // with 1 and stands in the report on standard output.
    const struct {
        QStringList args;
        const char* said;
    } usage[] = {
        {{"doctor", "--port", "9"}, "--port takes 1..7"},
        {{"doctor", "extra"}, "usage: t17k doctor [--port N|DEVICE]"},
        {{"doctor", "--bogus"}, "usage: t17k doctor [--port N|DEVICE]"},
    };
    for (const auto& u : usage) {
        r = t17k(u.args);
        EXPECT_EQ(r.code, 2) << u.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(u.said))) << r.err.toStdString();
    }
}
