// F1 in the channel programmer opens the user guide this build made.

#include "programmer/windows/main_windows.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include "common/widgets/user_guide.h"

#include "support/desktop_urls.h"

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTest>
#include <QUrl>


TEST(MainWindowGuide, F1OpensTheUserGuideFromEveryWindow) {
    testApplication();
    ScopedConfigFolder config;
    DesktopUrls desktop;
    RecordingDialogs dialogs;
    ProgramWindows windows(dialogs);
    ASSERT_FALSE(userGuidePath().isEmpty()) << "the build makes packaging/guide/guide.html";
    ASSERT_TRUE(QFileInfo(userGuidePath()).fileName() == QLatin1String("guide.html"));

    // The transfer and protocol windows minimise the main window while open.
    for (QWidget* window :
         {static_cast<QWidget*>(&windows.formMain), static_cast<QWidget*>(&windows.form1)}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F1);
        windows.formMain.showMinimized();
    }
    ASSERT_EQ(desktop.urls.size(), 2);
    for (const QUrl& url : desktop.urls) EXPECT_EQ(url, QUrl::fromLocalFile(userGuidePath()));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

