// What the user is told when the line or the device is not what it should
// be: Russian reasons, paths taken as given, the indicator back at rest.

#include "programmer/transfer_plans.h"
#include "programmer/transfer_shell_double.h"
#include "support/recording_dialogs.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/serial_link.h"
#include "programmer/windows/transfer_window.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace transfer_test;

// Opening must fail for each path with a reason that fits what is there, and the error must also
// point the user to the doctor command.
TEST(TransferLineErrors, DevicesThatAreNoSerialLineAreNamedInRussian) {
    testApplication();
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("plan.ini"));
    {
        // The file has to exist, or this path would give the "not found" reason meant for ttyUSB7.
        // The block closes it before the link tries to open it.
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString device;
        const char* reason;
    };
    const Case cases[] = {
        {dir.path(), "это папка, а не последовательный порт."},
        {plainFile, "это не последовательный порт."},
        {QStringLiteral("/dev/null"), "это не последовательный порт."},
        {dir.filePath(QStringLiteral("ttyUSB7")), "не найдено."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        auto link = makeSerialLink();
        EXPECT_FALSE(link->open(c.device, SerialSettings{}));
        EXPECT_TRUE(link->error().contains(QString::fromUtf8(c.reason))) << link->error().toStdString();
        EXPECT_TRUE(link->error().contains(QStringLiteral("t17k doctor"))) << link->error().toStdString();
    }
}

TEST(TransferLineErrors, ARelativeDevicePathIsTakenAsGiven) {
    testApplication();
    StationFixture station;
    ASSERT_TRUE(station.ok());
    QTemporaryDir dir;
    // The link's name exists only in the temporary folder, so the open can succeed only if the
    // path is resolved against the current folder.
    ASSERT_TRUE(QFile::link(station->slavePath(), dir.filePath(QStringLiteral("com-here"))));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    auto link = makeSerialLink();
    const bool opened = link->open(QStringLiteral("com-here"), SerialSettings{});  // not /dev/com-here
    // The error is copied before the close and judged after the folder is restored. The current
    // folder belongs to the whole process, so it is put back before the expectation and before the
    // temporary folder is removed.
    const QString error = link->error();
    link->close();
    QDir::setCurrent(before);
    EXPECT_TRUE(opened) << error.toStdString();
}

TEST(TransferLineErrors, TheWindowSaysTheLineDroppedAndRestsAfterAPortThatDidNotOpen) {
    testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    ASSERT_TRUE(station.ok());
    station.mapToPort(1);
    ProgrammerState state = checkedPlan(3);
    state.PortNumber = 1;
    TransferShellDouble shell;
    RecordingDialogs dialogs;
    TForm1 form(state, shell, dialogs);
    // Runs the event loop for up to 60 seconds until the form is idle, then handles events still
    // queued, so the labels and the memo are up to date when they are read.
    auto waitIdle = [&] {
        const bool idle = QTest::qWaitFor([&] { return !form.busy(); }, 60000);
        QCoreApplication::processEvents();
        return idle;
    };

    // The line goes away after five bytes, in the middle of the write. The indicator ends on "AK"
    // and the memo names the disconnected line as the reason.
    vstation::Faults drop;
    drop.dropAfter = 5;
    station->setFaults(drop);
    form.CheckBox1->setChecked(false);
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(form.StaticText1->text(), QStringLiteral("AK"));
    EXPECT_TRUE(form.Memo1->toPlainText().contains(QStringLiteral("прервана: линия отключена")))
        << form.Memo1->toPlainText().toStdString();

    // Port 1 now leads to a device that does not exist, so this transfer fails at the open. The
    // indicator still shows "AK" from the write before, which makes "- -" proof that it was put
    // back to rest.
    writeOption(QStringLiteral("Ports"), QStringLiteral("COM1"), missingDevicePath());
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(form.StaticText1->text(), QStringLiteral("- -"));
    EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("не найдено"))) << dialogs.lastMessage().toStdString();
}
