// F1 in the channel programmer opens the user guide this build made.

#include "programmer/windows/main_windows.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include "common/widgets/user_guide.h"

#include "support/desktop_launcher.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTest>

// Presses F1 in the main window and then in the transfer window, and expects both presses to open
// the same guide. The launches collect in the DesktopLauncher, which is created before the windows
// and outlives them.
TEST(MainWindowGuide, F1OpensTheUserGuideFromEveryWindow) {
    testApplication();
    ScopedConfigFolder config;
    DesktopLauncher desktop;
    RecordingDialogs dialogs;
    ProgramWindows windows(dialogs);
    ASSERT_FALSE(userGuidePath().isEmpty()) << "the build makes share/sorvel-t17k/guide/guide.html";
    ASSERT_TRUE(QFileInfo(userGuidePath()).fileName() == QLatin1String("guide.html"));

    // The transfer and protocol windows minimise the main window while open.
    for (QWidget* window :
         {static_cast<QWidget*>(&windows.formMain), static_cast<QWidget*>(&windows.form1)}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F1);
        // Runs after the key press, so form1 gets its F1 while the main window is already
        // minimised.
        windows.formMain.showMinimized();
    }
    // Two windows, two launches; the comparison below also fails on a different path.
    ASSERT_TRUE(desktop.waitForOpened(2)) << desktop.opened().join(' ').toStdString();
    EXPECT_EQ(desktop.opened(), QStringList({userGuidePath(), userGuidePath()}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
