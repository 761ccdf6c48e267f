// The picture of the main window for the documentation: a 12-channel plan,
// checked, with the repeater panel open and a picker over a cell. Runs only
// when T17K_SCREENSHOT names the picture to write; under an X server the
// screen is taken with ImageMagick's "import", elsewhere the window draws
// itself into the file.

#include "programmer/windows/main_window.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

TEST(MainWindowScreenshot, TwelveChannelPlan) {
    const QString path = qEnvironmentVariable("T17K_SCREENSHOT");
    if (path.isEmpty())
        GTEST_SKIP() << "set T17K_SCREENSHOT=/path/picture.png (under xvfb-run for a screen shot)";
    QApplication& app = testApplication();
    ScopedConfigFolder config;
    RecordingDialogs dialogs;
    TFormMain form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    form.findChild<QAction*>(QStringLiteral("N2"))->trigger();
    form.Edit1->setText(QStringLiteral("12"));
    form.Edit3->setText(QStringLiteral("12,5"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // Saved: the title names the plan file.
    dialogs.fileAnswers.push_back(config.root() + QStringLiteral("/T17K_10.ini"));
    form.N3Click();
    form.findChild<QAction*>(QStringLiteral("N19"))->trigger();
    ASSERT_TRUE(form.state().DataChecked) << dialogs.lastMessage().toStdString();
    form.findChild<QAction*>(QStringLiteral("N11"))->trigger();
    form.Edit4->setText(QStringLiteral("3"));

    // Open the CTCSS picker of channel 2.
    QTableWidget* grid = form.StringGrid1;
    const QRect cell = grid->visualRect(grid->model()->index(1, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::qWait(200);
    // A block of frequencies selected for the clipboard.
    grid->setRangeSelected(QTableWidgetSelectionRange(5, 1, 8, 2), true);

    // Every text of the window has its Cyrillic glyphs in the font used.
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        const QFontMetrics metrics(label->font());
        for (const QChar ch : label->text())
            EXPECT_TRUE(metrics.inFont(ch)) << label->objectName().toStdString();
        EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()))
            << label->objectName().toStdString();
    }

    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        app.processEvents();
        QTest::qWait(300);
        const QRect frame = form.frameGeometry();
        const QString crop = QStringLiteral("%1x%2+%3+%4")
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(frame.x())
                                 .arg(frame.y());
        ASSERT_EQ(QProcess::execute(QStringLiteral("import"),
                                    {QStringLiteral("-window"), QStringLiteral("root"),
                                     QStringLiteral("-crop"), crop, QStringLiteral("+repage"), path}),
                  0);
    } else {
        ASSERT_TRUE(form.grab().save(path));
    }
}

}  // namespace
