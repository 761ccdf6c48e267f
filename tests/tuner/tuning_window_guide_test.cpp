// F1 in the tuning tool opens the user guide, also while not connected (when
// every other key only reminds the user to connect).

#include "tuning_window_fixture.h"

#include "common/widgets/user_guide.h"

#include "support/desktop_launcher.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QTextEdit>

TEST(TuningWindowGuide, F1OpensTheUserGuide) {
    tuner_test::WindowBench bench;
    DesktopLauncher desktop;
    tuner::TForm1& window = bench.open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.Memo1, Qt::Key_F1);
    ASSERT_TRUE(desktop.waitForOpened(1));
    EXPECT_EQ(desktop.opened(), QStringList{userGuidePath()});
    EXPECT_FALSE(window.Memo1->toPlainText().contains(QStringLiteral("Вы не подключились")));
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}
