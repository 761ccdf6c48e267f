// The tuning window when the line goes away (station switched off, cable
// pulled, station process killed): every command that talks to the station
// says so once and shows the tool as not connected; late bytes of one command
// never count for the next.

#include "tuning_window_fixture.h"

#include "tuner/calibration/opros_file.h"
#include "tuner/windows/string_grid.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <thread>

#include <csignal>

using namespace tuner;
using namespace tuner_test;

namespace {

const QString kNoConnection = QStringLiteral("Нет соединения со станцией...");

// One command tried on a window whose station has just stopped. An empty memo means that the
// message area is not compared, not that it must be empty.
struct DeadLineCase {
    const char* name;
    std::function<void(TForm1&)> act;
    int boxes;         // message boxes the command shows
    QStringList memo;  // the message area afterwards (checked when not empty)
};

// The arguments are row 2, column 1. The command needs both a selected level column and a valid
// number in the rewrite field; lacking either, it would end before it touches the line.
void selectLevelColumn(TForm1& w) {
    w.StringGrid1->setCurrentCell(2, 1);
    w.Edit7->setText(QStringLiteral("9"));
}

// Commands differ in how they report a gone line: some show one box, others write a line in the
// message area. "Чтение" does neither and uses its button caption, which
// GoneLineResultsSayWhatCameNot checks.
std::vector<DeadLineCase> deadLineCases() {
    return {
        {"ЦАП", [](TForm1& w) { w.CheckBox1->click(); }, 0, {kNoConnection}},
        {"read-back timer",
         [](TForm1& w) {
             // setChecked() emits no clicked signal, unlike the click() in the first entry, so the
             // command under test is the timer's read-back.
             w.CheckBox1->setChecked(true);
             // Sets the phase in which a tick reads back and calls the slot directly, which saves
             // the 800 and 700 ms of waiting.
             w.readbackTimer().setPhase(ReadbackTimer::ReadbackDue);
             w.Timer1Timer();
             settle(w);
         },
         0,
         {kNoConnection}},
        {"Канал +", [](TForm1& w) { w.BitBtn3->click(); }, 0, {kNoConnection}},
        {"REFL-FORV", [](TForm1& w) { w.BitBtn5->click(); }, 1, {}},
        {"Параметр +",
         [](TForm1& w) {
             // Without a selected position the command would just say that no parameter is chosen
             // and would not notice the line.
             w.valueFieldEnter(19);
             w.BitBtn7->click();
             settle(w);
         },
         1,
         {}},
        {"Enter",
         [](TForm1& w) {
             // One box here, against four when the station is merely silent: once the line is
             // known to be gone, Enter does not go on to the remaining bytes.
             w.valueFieldEnter(19);
             w.enterAction();
             settle(w);
         },
         1,
         {}},
        {"Переписать",
         [](TForm1& w) {
             w.valueFieldEnter(19);
             w.Edit7->setText(QStringLiteral("5"));
             w.BitBtn11->click();
             settle(w);
         },
         1,
         {}},
        {"Переписать ряд",
         [](TForm1& w) {
             selectLevelColumn(w);
             w.BitBtn15->click();
             settle(w);
         },
         1,
         {}},
        {"Запись", [](TForm1& w) { w.BitBtn1->click(); }, 1, {}},
        {"Чтение", [](TForm1& w) { w.BitBtn2->click(); }, 0, {}},
        {"Считать", [](TForm1& w) { w.BitBtn13->click(); }, 1, {}},
        {"Дата Процессора",
         [](TForm1& w) { w.Button1->click(); },
         0,
         {QStringLiteral("Нет соединения с радиостанцией...")}},
        {"Ok", [](TForm1& w) { w.BitBtn22->click(); }, 1, {}},
    };
}

void expectShownAsGone(const TForm1& w) {
    EXPECT_FALSE(w.isConnected()) << "Подключиться is on again";
    EXPECT_FALSE(w.BitBtn10->isEnabled());
}

}  // namespace

TEST(TuningWindowDeadLine, EveryCommandNoticesTheGoneLine) {
    for (const DeadLineCase& c : deadLineCases()) {
        SCOPED_TRACE(c.name);
        // A new bench for each command, because the first command that notices the loss already
        // switches the window to not connected.
        StationBench bench;
        ASSERT_TRUE(bench.station.ok());
        TForm1& w = bench.connect();
        ASSERT_TRUE(w.isConnected());
        // The stop comes after the connect, so the window still believes in the connection until
        // the command tries the line.
        bench.station->stop();
        c.act(w);
        settle(w);
        EXPECT_EQ(bench.dialogs.messages.size(), c.boxes) << bench.dialogs.messages.join(" | ").toStdString();
        if (!c.memo.isEmpty()) {
            EXPECT_EQ(w.memoLines(), c.memo);
        }
        expectShownAsGone(w);
        EXPECT_FALSE(w.readbackTimer().isActive()) << "nothing more goes out on its own";
        EXPECT_FALSE(QFileInfo::exists(oprosFilePath()));
    }
}

TEST(TuningWindowDeadLine, GoneLineResultsSayWhatCameNot) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    w.BitBtn13->click();
    settle(w);
    // A good read has to come first; otherwise the checks below could not tell a cleared result
    // from one that was never there.
    ASSERT_EQ(w.Edit8->text(), QStringLiteral("170001"));
    w.Button1->click();
    settle(w);
    ASSERT_NE(w.Button1->text(), QStringLiteral("Дата Процессора"));
    bench.station->stop();
    w.BitBtn2->click();
    settle(w);
    EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("Нет чтения"));
    // The read above has already found the line gone, yet this command still has to replace its
    // old result.
    w.BitBtn13->click();
    settle(w);
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("нет ответа")) << "not the number of the earlier read";
    w.Button1->click();
    settle(w);
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Дата Процессора")) << "not the date of the earlier read";
}

// Uses a real station process instead of StationBench, since only a process can be killed without
// any chance to close its line. The configuration folder, the port entry and the dialogs are
// therefore set up by hand.
TEST(TuningWindowDeadLine, StationProcessKilledDuringRewriteColumn) {
    ScopedConfigFolder config;
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("station"));
    QProcess station;
    station.start(QStringLiteral(T17K_PATH_T17K_STATION), {QStringLiteral("--link"), link});
    ASSERT_TRUE(station.waitForReadyRead(60000)) << "the station prints its link when it serves";
    writeOption(QStringLiteral("Ports"), QStringLiteral("COM2"), link);
    RecordingDialogs dialogs;
    // The application object must exist before the first widget is built.
    testApplication();
    TForm1 w(dialogs);
    w.BitBtn9->click();
    settle(w);
    ASSERT_TRUE(w.isConnected());
    selectLevelColumn(w);
    // Paced at 1200 baud the write takes about 0,7 s; the station dies in it.
    const pid_t pid = static_cast<pid_t>(station.processId());
    // The click below keeps this thread busy until the write ends, so the kill has to come from
    // another one. 250 ms falls well inside the 0,7 s.
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ::kill(pid, SIGKILL);
    });
    w.BitBtn15->click();
    settle(w);
    // Must be joined before it goes out of scope: destroying a joinable std::thread ends the whole
    // program.
    killer.join();
    station.waitForFinished(30000);
    EXPECT_EQ(dialogs.messages, QStringList{kLinkLostMessage}) << "one message on a gone line";
    expectShownAsGone(w);
    EXPECT_TRUE(w.BitBtn15->isEnabled());
}

// The tool gives up on the date before the delayed bytes arrive. If they were left in the input,
// the block write would take them as replies to its first bytes and send ahead of the station.
TEST(TuningWindowDeadLine, LateDateBytesDoNotRunTheNextWriteAhead) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    bench.station->setFaults({.lateMs = 300});
    const std::size_t sentBefore = bench.station->sent().size();
    w.Button1->click();
    settle(w);
    ASSERT_EQ(w.memoLines(), QStringList{QStringLiteral("Нет соединения с радиостанцией...")});
    bench.station->setFaults({});
    // Waits until all four late bytes are out, so that they are there when the write starts and
    // not somewhere in the middle of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bench.station->sent().size() >= sentBefore + 4; }, 60000))
        << "the four date bytes never went out";
    for (int p = 18; p <= 34; ++p) w.valueField(p)->setText(QString::number(p));
    bench.station->clearLog();
    w.BitBtn1->click();
    settle(w);
    // 42 is the 8 header bytes plus the 34 block bytes.
    EXPECT_EQ(bench.received(42).size(), 42u);
    EXPECT_EQ(bench.tunerSide().completedBlockWrites(), 1);
    EXPECT_TRUE(QFileInfo::exists(oprosFilePath()));
    w.BitBtn13->click();
    settle(w);
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("170001")) << "no echo of the write is taken for a serial byte";
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}

TEST(TuningWindowDeadLine, CablePulledThenConnectAgain) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    // A step sends four bytes, so a limit of three cuts the line before the exchange is complete.
    bench.station->setFaults({.dropAfter = 3});  // the line hangs up inside "Параметр +"
    w.valueFieldEnter(19);
    w.BitBtn7->click();
    settle(w);
    EXPECT_EQ(bench.dialogs.messages, QStringList{kLinkLostMessage});
    expectShownAsGone(w);
    // The fault must be cleared before connecting again, or the new line would be set to hang up
    // as well.
    bench.station->setFaults({});
    w.BitBtn9->click();  // the station's new line is at the same place
    settle(w);
    EXPECT_TRUE(w.isConnected());
    // Connecting has to reset the lost mark; the serial read that follows shows that the new line
    // really carries data.
    EXPECT_FALSE(w.link().lineLost());
    w.BitBtn13->click();
    settle(w);
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("170001"));
    // The messages were not cleared, so this is still the box from the cut step: neither the
    // connect nor the read added one.
    EXPECT_EQ(bench.dialogs.messages.size(), 1);
}
