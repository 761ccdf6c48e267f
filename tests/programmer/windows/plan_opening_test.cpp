// Plans opened from outside the window: named on the command line, dropped
// on the window, chosen from the plans opened last; the file dialogs start in
// the folder used last.

#include "programmer/windows/plan_window.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

using plan_window::PlanWindow;

namespace {

// Two plans saved by the window: 3 and 5 channels.
struct TwoPlans : PlanWindow {
    // Built from the configuration folder of the base, which exists before these members do.
    QString three = path("three.ini");
    QString five = path("five.ini");
    // The order of the saves matters: five.ini is the newer one, so it heads the list of recent
    // plans. The closing ok(2) leaves a plan of 2 rows on screen, so the row count alone tells it
    // from the saved ones with 3 and 5.
    TwoPlans() {
        ok(3);
        save(three);
        ok(5);
        save(five);
        ok(2);
        // Forgets what the two saves recorded; each test then counts its own questions and
        // requests from zero.
        dialogs.clear();
    }
};

// A file dragged over the window and let go; whether the window took the drag.
bool dropFile(QWidget& window, const QString& path) {
    // sendEvent returns after the event is handled, so the data can live on the stack for both
    // events.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    // The drop is sent even when the drag was refused; the result speaks for the drag alone.
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);
    return enter.isAccepted();
}

TEST(PlanOpening, ADroppedPlanFileOpensAfterTheQuestion) {
    TwoPlans w;
    // One answer for two drops: the first question is cancelled and the plan of 2 rows stays, the
    // second drop finds no answer queued here and the 3 rows come in.
    w.dialogs.saveAnswers = {UserDialogs::SaveAnswer::Cancel};
    EXPECT_TRUE(dropFile(w.form, w.three));
    EXPECT_EQ(w.dialogs.saveQuestions.size(), 1);
    EXPECT_EQ(w.grid()->rowCount(), 2);
    dropFile(w.form, w.three);  // "Не сохранять"
    EXPECT_EQ(w.dialogs.saveQuestions.size(), 2);
    EXPECT_EQ(w.grid()->rowCount(), 3);
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Сорвел ТМ-17 — three.ini"));
}

TEST(PlanOpening, TheRecentListHoldsThePlansOpenedOrSavedLastAndOpensThem) {
    TwoPlans w;
    QMenu* recent = w.form.findChild<QMenu*>(QStringLiteral("RecentMenu"));
    ASSERT_NE(recent, nullptr);
    // The menu is not popped up here, so its signal is sent by hand before the entries are read,
    // and again after each change to the list.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_TRUE(recent->actions()[0]->text().endsWith(QStringLiteral("five.ini")));
    EXPECT_TRUE(recent->actions()[1]->text().endsWith(QStringLiteral("three.ini")));
    recent->actions()[1]->trigger();
    EXPECT_EQ(w.grid()->rowCount(), 3);
    // Opening a plan moves it to the front, here three.ini past five.ini.
    emit recent->aboutToShow();
    EXPECT_TRUE(recent->actions()[0]->text().endsWith(QStringLiteral("three.ini")));

    // Eight at most, newest first, in section "Recent" of the options file.
    for (int i = 0; i < 10; ++i) w.save(w.path(QStringLiteral("p%1.ini").arg(i).toLatin1().constData()));
    // Ten saves after the two earlier plans make twelve names; with room for eight, p9 down to p2
    // remain.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 8);
    EXPECT_TRUE(recent->actions()[0]->text().endsWith(QStringLiteral("p9.ini")));
    QFile options(w.config.file(QStringLiteral("V314Options.ini")));
    // Opened without the Text flag, which would turn "\r\n" into "\n" and hide the line ends
    // looked for below.
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    const QByteArray text = options.readAll();
    EXPECT_TRUE(text.contains("[Recent]\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Plan1=" + QDir::toNativeSeparators(w.path("p9.ini")).toUtf8()));
}

TEST(PlanOpening, FileDialogsStartInTheFolderUsedLast) {
    PlanWindow w;
    w.ok(2);
    // A folder apart from the test's own, so that a dialog starting in the configuration folder
    // would not pass.
    QTemporaryDir elsewhere;
    w.save(elsewhere.filePath(QStringLiteral("plan.ini")));
    // Drops the request made by the save itself; the two counted below come from the two menu
    // items.
    w.dialogs.clear();
    w.item("N4")->trigger();
    w.item("NImportCsv")->trigger();
    ASSERT_EQ(w.dialogs.fileRequests.size(), 2u);
    for (const FileDialogRequest& request : w.dialogs.fileRequests)
        EXPECT_EQ(request.folder, elsewhere.path());
}

// P_T17K PLAN.ini on an X display of its own: the window comes up titled with the plan.
TEST(PlanOpening, ThePlanNamedOnTheCommandLineIsShown) {
    if (!QFile::exists(QStringLiteral("/usr/bin/Xvfb")) || !QFile::exists(QStringLiteral("/usr/bin/xdotool")))
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup.sh)";
    TwoPlans w;
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start(QStringLiteral("/usr/bin/Xvfb"),
               {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    // With -displayfd 1 the server writes its display number to standard output once it can take
    // clients, so this wait also covers its start. A line "99" becomes the display ":99".
    ASSERT_TRUE(xvfb.waitForReadyRead(30000));
    const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    // Overrides a platform chosen for the test run, since a window drawn offscreen could not be
    // found by xdotool.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(T17K_PATH_P_T17K), {w.five});
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    bool found = false;
    // Gives up after 60 seconds, or at once when the program has ended.
    while (!found && waited.elapsed() < 60000 && program.state() == QProcess::Running) {
        QProcess search;
        search.setProcessEnvironment(env);
        // The name is a regular expression; the "$" refuses a title with the "*" of a modified
        // plan behind the file name.
        search.start(QStringLiteral("/usr/bin/xdotool"), {"search", "--name", "Сорвел ТМ-17 — five.ini$"});
        search.waitForFinished(10000);
        found = search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
        if (!found) QTest::qWait(100);
    }
    EXPECT_TRUE(found) << program.readAllStandardError().toStdString();
    // The program goes before the display it is connected to.
    program.kill();
    program.waitForFinished();
    xvfb.terminate();
    xvfb.waitForFinished();
}

}  // namespace
