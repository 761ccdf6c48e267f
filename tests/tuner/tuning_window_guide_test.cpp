// F1 in the tuning tool opens the user guide, also while not connected (when
// every other key only reminds the user to connect).

#include "tuning_window_fixture.h"

#include "common/widgets/user_guide.h"

#include "support/desktop_urls.h"

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QTest>
#include <QTextEdit>
#include <QUrl>


TEST(TuningWindowGuide, F1OpensTheUserGuide) {
    tuner_test::WindowBench bench;
    DesktopUrls desktop;
    tuner::TForm1& window = bench.open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.Memo1, Qt::Key_F1);
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls.first(), QUrl::fromLocalFile(userGuidePath()));
    EXPECT_FALSE(window.Memo1->toPlainText().contains(QStringLiteral("Вы не подключились")));
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}

