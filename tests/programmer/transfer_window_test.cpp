// The transfer window driven as a user would, against the virtual station.

#include "programmer/transfer_plans.h"
#include "programmer/transfer_shell_double.h"
#include "support/recording_dialogs.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/serial_link.h"
#include "programmer/windows/main_windows.h"
#include "programmer/windows/transfer_window.h"

#include <QCheckBox>
#include <QMenuBar>
#include <QAction>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace transfer_test;

namespace {

// The form is built over state, shell and dialogs and keeps working with them, so the order of the
// members matters: they are destroyed from the bottom up, and the form goes before the things it
// uses. The config folder stands first and outlives the rest, so an options file written or read
// in a test stays inside it.
struct Window {
    ScopedConfigFolder config;
    ProgrammerState state;
    TransferShellDouble shell;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form;
    Window() {
        // A QWidget needs a QApplication, so the form cannot be built among the member
        // initialisers; the pointer is filled here once the application exists.
        testApplication();
        form = std::make_unique<TForm1>(state, shell, dialogs);
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Spins the event loop until busy() turns false or ms runs out, and returns false on a
    // timeout. The extra processEvents delivers what is still queued at the moment busy() falls,
    // so a test that looks at the buttons or the indicator next sees their final state.
    bool waitIdle(int ms = 60000) {
        const bool idle = QTest::qWaitFor([&] { return !form->busy(); }, ms);
        QCoreApplication::processEvents();
        return idle;
    }
    bool buttonsEnabled() const {
        return form->BitBtn1->isEnabled() && form->BitBtn2->isEnabled() && form->BitBtn3->isEnabled();
    }
    QString indicator() const { return form->StaticText1->text(); }
};

}  // namespace

TEST(TransferWindow, DesignAsGiven) {
    Window w;
    TForm1& f = *w.form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Прием и передача информации в станцию"));
    // 265 by 356: the designed 194 pixels of height and 162 added below them.
    EXPECT_EQ(f.size(), QSize(265, 194 + 162));  // the design, and below it the write's boxes and the memo
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(f.Gauge1->orientation(), Qt::Vertical);
    EXPECT_EQ(f.BitBtn1->text(), QStringLiteral("Выход"));
    EXPECT_EQ(f.BitBtn2->text(), QStringLiteral("Запись данных "));
    EXPECT_EQ(f.BitBtn3->text(), QStringLiteral("Чтение данных "));
    EXPECT_EQ(f.BitBtn4->text(), QStringLiteral("USB"));
    EXPECT_EQ(f.RadioButton1->text(), QStringLiteral(" COM1"));
    EXPECT_EQ(f.RadioButton1->toolTip(), QStringLiteral("Верхний разъем"));
    EXPECT_EQ(f.RadioButton2->toolTip(), QStringLiteral("Нижний разъем"));
    EXPECT_TRUE(f.RadioButton2->isChecked());
    EXPECT_EQ(w.indicator(), QStringLiteral("- -"));
    // findChild goes by objectName, so the loop checks the names given to the widgets, which the
    // member pointers used above would not show.
    for (const char* name : {"Gauge1", "StaticText1", "BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "RadioButton1", "RadioButton2"})
        EXPECT_NE(f.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(TransferWindow, OpeningFromTheMenuSettlesThePort) {
    struct Case {
        const char* port;  // nullptr: no options file
        int portNumber;
        bool com1;
    };
    // With no file the port settles at 2. With a file, "2" gives 2, while "5", "1" and "0" end at
    // port 1 with COM1 ticked.
    const Case cases[] = {{nullptr, 2, false}, {"2", 2, false}, {"5", 1, true}, {"1", 1, true}, {"0", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port ? c.port : "no file");
        // A fresh window for each case starts with an empty config folder and a port not yet
        // settled; a shared one would keep the port of the case before.
        Window w;
        // Has to come before openFromMenu, which is where the option is read.
        if (c.port) writeOption(QStringLiteral("All"), QStringLiteral("Port"), QString::fromLatin1(c.port));
        w.form->openFromMenu();
        EXPECT_EQ(w.state.PortNumber, c.portNumber);
        EXPECT_EQ(w.form->RadioButton1->isChecked(), c.com1);
        EXPECT_EQ(w.form->RadioButton2->isChecked(), !c.com1);
        EXPECT_TRUE(w.shell.minimised);
        EXPECT_TRUE(w.form->isVisible());
        // a chosen port is kept; the file is not read again nor written
        writeOption(QStringLiteral("All"), QStringLiteral("Port"), QStringLiteral("2"));
        // The file now says 2 and the user says 1. The second opening must leave 1; reading the
        // file again would turn it to 2.
        w.form->RadioButton1->click();
        w.form->openFromMenu();
        EXPECT_EQ(w.state.PortNumber, 1);
        w.click(w.form->BitBtn1);
        EXPECT_FALSE(w.form->isVisible());
        EXPECT_FALSE(w.shell.minimised);
    }
}

TEST(TransferWindow, WriteNeedsACheckAndAChosenPort) {
    Window w;
    // The port is set, so the refusal below can only come from the missing check.
    w.state.PortNumber = 2;
    w.click(w.form->BitBtn2);
    EXPECT_EQ(w.dialogs.lastMessage(), QStringLiteral("Введенные данные не будут переданы, так как они не проверены."));
    EXPECT_EQ(w.indicator(), QStringLiteral("- -"));
    EXPECT_FALSE(w.form->busy());

    // Assigning a plan replaces the whole state, port included, so PortNumber is set after it. The
    // plan is a checked one, which leaves the port as the only reason to refuse.
    w.state = checkedPlan(2);
    w.state.PortNumber = 0;
    w.click(w.form->BitBtn2);
    EXPECT_TRUE(w.dialogs.lastMessage().contains(QStringLiteral("Порт не выбран")));
    w.click(w.form->BitBtn3);
    EXPECT_TRUE(w.dialogs.lastMessage().contains(QStringLiteral("Порт не выбран")));
    EXPECT_FALSE(w.form->busy());
}

TEST(TransferWindow, ReadRunsOffTheWindowThreadAndFillsTheMainWindow) {
    Window w;
    StationFixtureOptions paced;
    paced.paced = true;  // long enough to see the window while it runs
    StationFixture station(paced);
    ASSERT_TRUE(station.ok());
    // 8 channels, the 400-486 profile and module 2: the row count, "profile N3065" and "module 2"
    // expected below come from these arguments.
    station->setMemory(stationOf(8, kProfile400to486, 2));
    station.mapToPort(2);
    w.form->openFromMenu();
    std::vector<int> gauges;
    // Connected after the window is open and before the click, so the list holds the gauge's
    // movements during the read and nothing earlier.
    QObject::connect(w.form->Gauge1, &QProgressBar::valueChanged, [&](int v) { gauges.push_back(v); });
    w.click(w.form->BitBtn3);
    // Still busy as soon as the click returns: the handler started the read and did not wait for
    // it.
    EXPECT_TRUE(w.form->busy());
    EXPECT_FALSE(w.form->BitBtn1->isEnabled());
    EXPECT_FALSE(w.form->BitBtn2->isEnabled());
    EXPECT_FALSE(w.form->BitBtn3->isEnabled());
    QTest::qWait(300);  // the window takes events meanwhile (a loaded machine only slows the read)
    EXPECT_TRUE(w.form->busy());
    EXPECT_EQ(w.indicator(), QStringLiteral("ПП"));
    ASSERT_TRUE(w.waitIdle());
    // From 100 the gauge falls by 12 for each of the 8 channels, 100 - 8 * 12 = 4, and then drops
    // to 0 at the end. valueChanged fires only when the value differs, so setting the same value
    // twice adds no entry.
    EXPECT_EQ(gauges, (std::vector<int>{100, 88, 76, 64, 52, 40, 28, 16, 4, 0}));
    EXPECT_EQ(w.shell.settingsShown, 1);  // the memo shows the read once it is whole
    EXPECT_TRUE(w.buttonsEnabled());
    EXPECT_EQ(w.indicator(), QStringLiteral("- -"));
    EXPECT_EQ(w.form->Gauge1->value(), 0);
    EXPECT_TRUE(w.shell.calls.contains(QStringLiteral("profile N3065")));
    EXPECT_TRUE(w.shell.calls.contains(QStringLiteral("module 2")));
    EXPECT_TRUE(w.shell.gridVisible);
    EXPECT_EQ(w.state.ModuleType, 2);
    EXPECT_EQ(w.state.table.rows.size(), 8u);
    EXPECT_EQ(w.state.generalSettings.size(), 27);
    EXPECT_TRUE(w.dialogs.messages.isEmpty());

    w.click(w.form->BitBtn1);
    EXPECT_EQ(w.shell.calls.last(), QStringLiteral("restore"));
}

// One window and one station go through all the cases in turn, so each exchange starts from what
// the fault before it left behind. A port, a button or an indicator not put right would show in
// the next case as well as in its own.
TEST(TransferWindow, StaysUsableWithThePortClosedAfterEveryFault) {
    Window w;
    StationFixture station;
    ASSERT_TRUE(station.ok());
    // The station must sit on the port set in the state two lines below, or the window would not
    // reach it.
    station.mapToPort(1);
    w.state = checkedPlan(3);
    w.state.PortNumber = 1;
    w.form->CheckBox1->setChecked(false);  // the bare write
    w.form->CheckBox2->setChecked(false);
    struct Case {
        const char* name;
        bool write;
        vstation::Faults faults;
        const char* indicator;
        bool message;
    };
    vstation::Faults silent, stop, drop, bad, late;
    silent.silent = true;
    stop.stopAfter = 40;
    drop.dropAfter = 5;
    bad.badImage = 150;
    late.lateMs = 400;
    // An exchange broken off part way leaves "AK", and so does a read that gets no answer; a write
    // to a silent station goes back to "- -". Only the bad image brings up a message.
    const Case cases[] = {
        {"silent write", true, silent, "- -", false}, {"silent read", false, silent, "AK", false},
        {"stop mid-write", true, stop, "AK", false},  {"line dropped in a write", true, drop, "AK", false},
        {"bad image", false, bad, "- -", true},       {"late answers", false, late, "AK", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages add up in the recorder, so it is emptied for the count below to belong to this
        // case alone.
        w.dialogs.clear();
        station->setFaults(c.faults);
        w.click(c.write ? w.form->BitBtn2 : w.form->BitBtn3);
        ASSERT_TRUE(w.waitIdle());
        EXPECT_TRUE(w.buttonsEnabled());
        EXPECT_EQ(w.indicator(), QString::fromUtf8(c.indicator));
        EXPECT_EQ(w.dialogs.messages.size(), c.message ? 1 : 0);
        // The probe goes out of scope at the end of the loop body, so the port is free again
        // before the next case clicks.
        auto probe = makeSerialLink();  // the window let the port go
        EXPECT_TRUE(probe->open(station.link(), SerialSettings{})) << probe->error().toStdString();
        // 400 + 200 = 600 ms for the late case. Without the wait, the old answer could arrive in
        // the middle of the next exchange and be taken for its own.
        if (c.faults.lateMs) QTest::qWait(c.faults.lateMs + 200);  // the late answer has passed
    }
    station->setFaults({});
    w.click(w.form->BitBtn2);
    ASSERT_TRUE(w.waitIdle());
    // The three faulty writes above were not completed, so the count is 1 after this good one.
    EXPECT_EQ(station->completedWrites(), 1);
    w.click(w.form->BitBtn3);
    ASSERT_TRUE(w.waitIdle());
    // Reading back what was just written gives the 3 channels of the plan again.
    EXPECT_EQ(w.state.table.rows.size(), 3u);
    EXPECT_EQ(w.indicator(), QStringLiteral("- -"));
}

TEST(TransferWindow, ClosingTheProgramDuringAWriteStopsItWithThePortClosed) {
    Window w;
    StationFixtureOptions paced;
    paced.paced = true;
    StationFixture station(paced);
    ASSERT_TRUE(station.ok());
    station.mapToPort(2);
    w.state = checkedPlan(99);
    w.state.PortNumber = 2;
    w.form->CheckBox1->setChecked(false);  // straight into the write
    w.click(w.form->BitBtn2);
    // Bytes at the station prove the write has begun; busy() alone could be true before anything
    // was sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return station->received().size() > 5; }, 60000))
        << "the write never got under way";
    ASSERT_TRUE(w.form->busy());
    // Destroys the window while the exchange runs. The destructor has to end the exchange before
    // it returns, because the byte count is taken right after it.
    w.form.reset();
    const auto sent = station->received().size();
    EXPECT_GT(sent, 5u);
    // A whole write of 99 channels would be 26 + 18 * 99 = 1808 bytes, so fewer than that means it
    // was cut short.
    EXPECT_LT(sent, 26u + 18 * 99);
    QTest::qWait(100);  // nothing more comes in
    EXPECT_EQ(station->received().size(), sent);
    auto probe = makeSerialLink();
    EXPECT_TRUE(probe->open(station.link(), SerialSettings{})) << probe->error().toStdString();
}

// Uses the real set of windows in place of the shell double, so the read goes through to the menu
// ticks, the profile and the grid of the main window.
TEST(TransferWindow, ReadThroughTheMainWindowTicksTheModuleAndAppliesTheBand) {
    testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    ASSERT_TRUE(station.ok());
    station->setMemory(stationOf(8, kProfile400to486, 2));
    // No options file is written, so opening from the menu settles on port 2 and the station is
    // put there.
    station.mapToPort(2);
    RecordingDialogs dialogs;
    ProgramWindows windows(dialogs);
    TFormMain& main = windows.formMain;
    main.show();
    auto item = [&](const char* name) { return main.findChild<QAction*>(QString::fromLatin1(name)); };
    ASSERT_NE(item("N17"), nullptr);
    item("N17")->trigger();  // "Запись/Чтение данных"
    TForm1& form = windows.form1;
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(main.state().PortNumber, 2);
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    // The plan cannot be changed under a running read.
    EXPECT_FALSE(main.menuBar()->isEnabled());
    EXPECT_FALSE(main.Panel1->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.busy(); }, 60000)) << "the read never ended";
    // Lets the main window handle what was queued when the read ended, before its menu and panel
    // are looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.menuBar()->isEnabled());
    EXPECT_TRUE(main.Panel1->isEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(form.StaticText1->text(), QStringLiteral("- -"));
    EXPECT_TRUE(item("N12")->isChecked());  // "Модуль Ловис"
    EXPECT_TRUE(item(stationTypeOf(kProfile400to486)->menuItem)->isChecked());
    // The offset and the first frequency come from the station's memory by way of the profile; the
    // grid shows the frequency with a decimal comma.
    EXPECT_EQ(main.state().profile.ifOffset, -45000);
    EXPECT_EQ(main.StringGrid1->rowCount(), 8);
    EXPECT_EQ(main.StringGrid1->item(0, 1)->text(), QStringLiteral("401000,00"));

    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);  // "Выход"
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.Panel1->isVisibleTo(&main));
    EXPECT_TRUE(main.Memo1->isVisibleTo(&main));
    EXPECT_TRUE(main.StringGrid1->isVisibleTo(&main));
}
