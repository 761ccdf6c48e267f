// F1 in the channel programmer opens the user guide this build made.

#include "programmer/windows/main_windows.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include "common/widgets/user_guide.h"

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

namespace {

// Takes the URLs the program hands to the desktop.
class DesktopUrls : public QObject {
    Q_OBJECT
public:
    DesktopUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~DesktopUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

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

#include "main_window_guide_test.moc"
