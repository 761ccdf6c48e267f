// F1 where the desktop cannot show the guide (no browser, or one that fails):
// the program says so, with the reason and the guide's path to open by hand.

#include "support/desktop_launcher.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include "common/widgets/user_guide.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QWidget>

// status is what the launcher ends with, and reason is the text that the message to the user must
// give for it.
struct FailingLauncher {
    int status;
    const char* reason;
};

class UserGuideKey : public testing::TestWithParam<FailingLauncher> {};

TEST_P(UserGuideKey, ALauncherThatFailsIsReportedWithTheGuidesPath) {
    testApplication();
    DesktopLauncher desktop(GetParam().status);
    RecordingDialogs dialogs;
    QWidget window;
    installUserGuideKey(&window, dialogs);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // An empty path would make the comparisons below pass without any guide.
    ASSERT_FALSE(userGuidePath().isEmpty());

    QTest::keyClick(&window, Qt::Key_F1);
    // The launcher's failure becomes known only some time after the key press, so the message is
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty(); }, 60000)) << "F1 showed nothing";
    // The guide was asked for exactly once, and by the same path that the message gives.
    EXPECT_EQ(desktop.opened(), QStringList{userGuidePath()});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.lastMessage(),
              QStringLiteral("Не удалось открыть руководство пользователя: xdg-open: %1.\n"
                             "Откройте его в браузере: %2")
                  .arg(QString::fromUtf8(GetParam().reason), userGuidePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UserGuideKey,
    testing::Values(FailingLauncher{3, "на компьютере нет программы для страниц HTML (браузера) (код 3)"},
                    FailingLauncher{4, "программа для документов не смогла его открыть (код 4)"},
                    FailingLauncher{1, "ошибка в командной строке (код 1)"}));
