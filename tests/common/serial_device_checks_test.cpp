// What the serial-device checks find on real pseudo-terminals.

#include "common/serial_device_checks.h"
#include "support/test_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

TEST(SerialDeviceChecks, FindsAPseudoTerminalAndWhoHoldsIt) {
    testApplication();
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);  // the holder below gets the slave only
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // The link, not this node, is what gets examined below, so the facts must name the device that
    // the link leads to.
    const QString node = QString::fromLocal8Bit(name);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("station"));
    ASSERT_TRUE(QFile::link(node, link));

    SerialDeviceFacts d = examineDevice(link);
    EXPECT_TRUE(d.exists);
    EXPECT_EQ(d.node, node);
    EXPECT_EQ(d.driver, QStringLiteral("pty"));
    EXPECT_TRUE(d.accessible);
    // Both ends are still open in this process, so an empty list means that the asking process
    // leaves itself out.
    EXPECT_TRUE(d.holders.isEmpty()) << "this process is the one asking";

    QProcess holder;
    // The device becomes the standard input of sleep, which never reads it but keeps it open for
    // as long as it runs.
    holder.setStandardInputFile(node);
    holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted(30000));
    // The holder may not show up at once after the start, so the question is repeated for up to 30
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !examineDevice(link).holders.isEmpty(); }, 30000))
        << "sleep never showed as holding the device";
    d = examineDevice(link);
    EXPECT_EQ(d.holders, QStringList{QStringLiteral("sleep (pid %1)").arg(holder.processId())});
    holder.kill();
    holder.waitForFinished();
    ::close(slave);
    ::close(master);
}

TEST(SerialDeviceChecks, TheOtherEndOfAPseudoTerminalHoldsNothingInTheWay) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("station"));
    QProcess station;
    station.start(QStringLiteral(T17K_PATH_T17K_STATION),
                  {QStringLiteral("--link"), link, QStringLiteral("--unpaced")});
    // The first output of the station is taken as the sign that its link is in place; examining
    // the link earlier could find nothing.
    ASSERT_TRUE(station.waitForReadyRead(60000)) << "t17k-station did not start";
    const SerialDeviceFacts d = examineDevice(link);
    EXPECT_TRUE(d.exists);
    // The station keeps the other end of the pseudo-terminal open, and that must not count as
    // holding the device the link names.
    EXPECT_TRUE(d.holders.isEmpty()) << d.holders.join(QLatin1Char(',')).toStdString();
    station.terminate();
    station.waitForFinished();
}
