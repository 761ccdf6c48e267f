// The tuning window against the virtual station: connect, the front-panel
// commands by button and key, REFL/FORW, the DAC read-back and its timer,
// disconnect and the model choice.

#include "tuning_window_fixture.h"

#include "tuner/link/tuner_link.h"
#include "tuner/windows/string_grid.h"

#include "common/ini_document.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace tuner;
using namespace tuner_test;

namespace {

const QString kNoConnection = QStringLiteral("Нет соединения со станцией...");

// Counts the key presses that reach a widget (the modifier keys themselves
// aside).
struct KeyCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Alt && key != Qt::Key_Shift && key != Qt::Key_Control) ++presses;
        // Counting must not consume the key: a higher count then means that the window let the key
        // through to the widget.
        return false;
    }
};

// Alt with a key whose code is a Cyrillic letter (QTest takes Latin keys only).
void pressAlt(QWidget* target, char16_t letter) {
    // The key code is the capital letter, while the text is the small one, as when the key is
    // pressed without Shift.
    const QString text(QChar(letter).toLower());
    QKeyEvent press(QEvent::KeyPress, letter, Qt::AltModifier, text);
    // sendEvent delivers before it returns, so callers can check the focus at once.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, letter, Qt::AltModifier, text);
    QApplication::sendEvent(target, &release);
}

}  // namespace

TEST(TuningWindowLink, ConnectWithAStation) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok()) << bench.station.error().toStdString();
    TForm1& w = bench.open();
    QTest::mouseClick(w.BitBtn9, Qt::LeftButton);
    settle(w);
    // The probe, then the serial number and the processor date, read once by the tool itself.
    EXPECT_EQ(bench.received(11), bytes({250, 80, 0, 1, 80, 0, 2, 80, 0, 3, 125}));
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("170001"));
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Дата: 19.06.2004"));
    EXPECT_EQ(w.serialNumber(), QStringLiteral("170001"));
    EXPECT_EQ(w.processorDate(), QStringLiteral("19.06.2004"));
    EXPECT_EQ(w.memoLines(), (QStringList{"Связь установлена", "Не забудьте выбрать Параметр",
                                          "Диапазон всех вводимых значений: 0...255"}));
    EXPECT_TRUE(w.isConnected());
    EXPECT_TRUE(w.BitBtn10->isEnabled());
    for (QWidget* on : std::initializer_list<QWidget*>{w.Panel1, w.Panel3, w.Panel4, w.Panel5, w.GroupBox1,
                                                       w.BitBtn1, w.BitBtn2, w.BitBtn13, w.BitBtn22})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    EXPECT_FALSE(w.BitBtn12->isEnabled());
    EXPECT_FALSE(w.BitBtn24->isEnabled());
    // The phase is already set, but the timer stands still: connecting alone starts no read-back.
    EXPECT_EQ(w.readbackTimer().phase(), ReadbackTimer::ReadbackDue);
    EXPECT_FALSE(w.readbackTimer().isActive());
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}

TEST(TuningWindowLink, ConnectWithoutAnswerThenAgain) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    bench.station->setFaults({.silent = true});
    TForm1& w = bench.open();
    QElapsedTimer t;
    t.start();
    w.BitBtn9->click();
    settle(w);
    // The lower bound shows that the window waited for a reply, the upper one that it gave up soon
    // after the probe.
    EXPECT_GE(t.elapsed(), 300) << "about 350 ms for the probe";
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(w.memoLines(), QStringList{kNoConnection});
    EXPECT_FALSE(w.isConnected());
    EXPECT_FALSE(w.BitBtn10->isEnabled());
    EXPECT_FALSE(w.Panel1->isEnabled());
    EXPECT_TRUE(w.link().isOpen()) << "the port stays open";
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());

    bench.station->setFaults({});
    w.BitBtn9->click();  // closes and reopens the port
    settle(w);
    EXPECT_TRUE(w.isConnected());
}

TEST(TuningWindowLink, PortThatCannotOpenShowsTheError) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    writeOption(QStringLiteral("Ports"), QStringLiteral("COM1"), missingDevicePath());
    // Port=1 makes the window start on COM1, which leads to a missing device, instead of the
    // bench's station on COM2.
    writeOptionsFile(QStringLiteral("[All]\r\nPort=1\r\n[Ports]\r\nCOM1=") + missingDevicePath() + "\r\n");
    TForm1& w = bench.open();
    // Without COM1 chosen, the click would try some other port and the checks below would say
    // nothing about the error.
    ASSERT_EQ(w.PortNumber(), 1);
    w.BitBtn9->click();
    settle(w);
    EXPECT_EQ(bench.dialogs.messages.size(), 1);
    EXPECT_FALSE(w.isConnected());
    EXPECT_FALSE(w.link().isOpen());
}

TEST(TuningWindowLink, ControlButtonsSendTheirByteAndStartTheTimer) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    const std::pair<QPushButton*, int> cases[] = {
        {w.BitBtn3, 90},   {w.BitBtn4, 95},   {w.BitBtn6, 50},   {w.BitBtn19, 100}, {w.BitBtn14, 105},
        {w.BitBtn16, 110}, {w.BitBtn17, 115}, {w.BitBtn18, 120}, {w.BitBtn20, 180},
    };
    for (const auto& [button, byte] : cases) {
        bench.station->clearLog();
        // Puts the timer back to a stopped, due state before each button, so that CommandSent and
        // a running timer can only come from this click and not from the one before.
        w.readbackTimer().cancel();
        w.readbackTimer().setPhase(ReadbackTimer::ReadbackDue);
        QTest::mouseClick(button, Qt::LeftButton);
        settle(w);
        EXPECT_EQ(bench.received(1), bytes({byte})) << button->objectName().toStdString();
        EXPECT_EQ(w.readbackTimer().phase(), ReadbackTimer::CommandSent);
        EXPECT_TRUE(w.readbackTimer().isActive());
    }
    EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << "a command waits for nothing";
}

TEST(TuningWindowLink, AltKeysSendCommandsAndStillReachTheControl) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    w.show();
    const struct {
        Qt::Key key;
        int byte;
    } cases[] = {
        {Qt::Key_PageUp, 90}, {Qt::Key_PageDown, 95}, {Qt::Key_Home, 115},
        {Qt::Key_End, 120},   {Qt::Key_Delete, 50},   {Qt::Key_Insert, 100},
    };
    KeyCounter counter;
    w.Edit7->installEventFilter(&counter);
    w.Edit7->setFocus();
    for (const auto& c : cases) {
        bench.station->clearLog();
        const int before = counter.presses;
        QTest::keyClick(w.Edit7, c.key, Qt::AltModifier);
        settle(w);
        // Waits for the command itself; the pause after it leaves time for an unwanted second one.
        bench.received(1);
        QTest::qWait(30);  // a second command would be in by now
        EXPECT_EQ(bench.station->received(), bytes({c.byte})) << c.key;
        // The window acts on the key without consuming it, so Edit7 gets exactly one press in each
        // round.
        EXPECT_EQ(counter.presses, before + 1) << "not consumed: " << c.key;
    }
    // Without Alt these keys are the control's own.
    bench.station->clearLog();
    QTest::keyClick(w.Edit7, Qt::Key_PageUp);
    settle(w);
    QTest::qWait(50);  // a command would be in by now
    EXPECT_TRUE(bench.station->received().empty());
}

TEST(TuningWindowLink, AltLettersFocusTheirFieldAndAreConsumed) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    w.show();
    // QApplication::focusWidget() reports a widget just for the active window, and the focus
    // checks below depend on it.
    QApplication::setActiveWindow(&w);
    const struct {
        Qt::Key key;
        int position;
    } cases[] = {
        {Qt::Key_Q, 19}, {Qt::Key_W, 18}, {Qt::Key_E, 21}, {Qt::Key_R, 33}, {Qt::Key_T, 34}, {Qt::Key_Y, 20},
        {Qt::Key_U, 24}, {Qt::Key_I, 22}, {Qt::Key_O, 23}, {Qt::Key_A, 25}, {Qt::Key_S, 26}, {Qt::Key_D, 27},
        {Qt::Key_F, 28}, {Qt::Key_G, 29}, {Qt::Key_H, 30}, {Qt::Key_J, 31}, {Qt::Key_K, 32},
    };
    KeyCounter counter;
    w.Edit7->installEventFilter(&counter);
    for (const auto& c : cases) {
        // The round before moved the focus to a value field. It starts again from Edit7, where the
        // counter sits.
        w.Edit7->setFocus();
        QTest::keyClick(w.Edit7, c.key, Qt::AltModifier);
        settle(w);
        EXPECT_EQ(w.SelectedParameter(), c.position) << c.key;
        EXPECT_EQ(QApplication::focusWidget(), w.valueField(c.position)) << c.key;
        // The chosen field is marked by its purple background.
        EXPECT_EQ(w.valueField(c.position)->palette().color(QPalette::Base), QColor(0x80, 0x00, 0x80));
    }
    // With the Russian layout on, the same keys report Cyrillic letters.
    const struct {
        char16_t letter;
        int position;
    } russian[] = {{u'Й', 19}, {u'Щ', 23}, {u'Ф', 25}, {u'Л', 32}, {u'Ц', 18}, {u'О', 31}};
    // Each letter shares its key with a Latin one from the table above and must reach the same
    // field: Й is on the Q key (19), Ц on W (18), Щ on O (23).
    for (const auto& c : russian) {
        w.Edit7->setFocus();
        pressAlt(w.Edit7, c.letter);
        EXPECT_EQ(w.SelectedParameter(), c.position) << int(c.letter);
        EXPECT_EQ(QApplication::focusWidget(), w.valueField(c.position)) << int(c.letter);
    }
    // 17 Latin and 6 Cyrillic presses went to Edit7, and none got past the window.
    EXPECT_EQ(counter.presses, 0) << "the letters are consumed";
    w.Edit7->setFocus();
    // Д shares its key with L, and both lead to the level grid instead of a value field.
    pressAlt(w.Edit7, u'Д');
    EXPECT_EQ(QApplication::focusWidget(), w.StringGrid1);
    w.Edit7->setFocus();
    QTest::keyClick(w.Edit7, Qt::Key_L, Qt::AltModifier);
    settle(w);
    EXPECT_EQ(QApplication::focusWidget(), w.StringGrid1);
    // The key is sent to Edit7 even though the grid has the focus. The count of 1 also proves that
    // the counter works, so the 0 above means something.
    QTest::keyClick(w.Edit7, Qt::Key_Z, Qt::AltModifier);
    settle(w);
    EXPECT_EQ(counter.presses, 1) << "Alt+Z is not the window's";
    EXPECT_TRUE(bench.station->received().empty()) << "focusing sends nothing";
}

TEST(TuningWindowLink, ReflForwWithAllRepliesAndWithTheFirstMissing) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    QTest::mouseClick(w.BitBtn5, Qt::LeftButton);
    settle(w);
    EXPECT_EQ(w.memoLines(), QStringList{QStringLiteral("REFL= 12     FORW= 200")});
    // Two requests of three bytes each, alike except for the last byte, 60 or 70.
    EXPECT_EQ(bench.received(6), bytes({170, 50, 60, 170, 50, 70}));
    EXPECT_TRUE(w.readbackTimer().isActive());

    // The successful reading started the timer. It is stopped here, so that the last check tells
    // whether the failed one starts it again.
    w.readbackTimer().cancel();
    bench.station->setFaults({.silent = true});
    w.clearMemo();
    // A marker line: it survives only if a failed reading leaves the message area alone.
    w.addMemoLine(QStringLiteral("before"));
    QTest::mouseClick(w.BitBtn5, Qt::LeftButton);
    settle(w);
    // One box means that the reading ends at the first missing reply and does not go on to the
    // second request.
    EXPECT_EQ(bench.dialogs.messages, QStringList{kLinkLostMessage});
    EXPECT_EQ(w.memoLines(), QStringList{QStringLiteral("before")});
    EXPECT_FALSE(w.readbackTimer().isActive());
}

TEST(TuningWindowLink, ReadbackAboutOneAndAHalfSecondsAfterACommand) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    auto state = vstation::defaultTunerState();
    // The expected texts follow from value x 5 / 255 volts with two decimals: 128 gives 2,51, 255
    // gives 5,00, 4 gives 0,08 and 3 gives 0,06.
    state.dac = {0, 128, 255, 51, 1, 2, 3, 4};
    bench.tunerSide().setState(state);
    TForm1& w = bench.connect();

    // "ЦАП" not ticked: the read-back only clears the message area.
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
    settle(w);
    // The lines written on connecting are still in the message area, so its becoming empty marks
    // the moment of the read-back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.memoLines().isEmpty(); }, 30000));
    EXPECT_GE(t.elapsed(), 1200);
    EXPECT_FALSE(w.readbackTimer().isActive());
    EXPECT_EQ(bench.received(1), bytes({90})) << "no 140 without ЦАП";

    // Ticking "ЦАП" reads at once, then again 800 ms later (phase 3).
    bench.station->clearLog();
    QTest::mouseClick(w.CheckBox1, Qt::LeftButton);
    settle(w);
    const QStringList lines = w.memoLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("P1=0=0,00В  "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8("TUN=128=2,51В  "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8("CORF=255=5,00В  "))) << lines[1].toStdString();
    // The values are not shown in the order of the array: VC is its last entry (4) and comes
    // before AF1, the one ahead of it (3).
    EXPECT_EQ(lines[2], QString::fromUtf8("VC=4=0,08В  AF1=3=0,06В  "));
    EXPECT_TRUE(w.readbackTimer().isActive());
    // Emptied, so that three lines can appear again only through the timed second read-back.
    w.clearMemo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.memoLines().size() == 3; }, 30000));
    // One 140 from ticking the box and one from the timer.
    EXPECT_EQ(bench.received(2), bytes({140, 140}));
    EXPECT_TRUE(w.GroupBox1->isEnabled());
    EXPECT_TRUE(w.Panel3->isEnabled());
}

TEST(TuningWindowLink, ReadbackTimeOutGivesTheConnectButtonBack) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    bench.station->setFaults({.silent = true});
    QTest::mouseClick(w.CheckBox1, Qt::LeftButton);
    settle(w);
    // A missing read-back reply is told in the message area and ends the connection; unlike a
    // missing REFL/FORW reply, it brings up no box.
    EXPECT_EQ(w.memoLines(), QStringList{kNoConnection});
    EXPECT_TRUE(w.BitBtn9->isEnabled());
    EXPECT_FALSE(w.BitBtn10->isEnabled());
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}

TEST(TuningWindowLink, DisconnectSendsTwoHundredAndClosesWhenSilent) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    // Both captions are set to something other than their resting text, so that the checks below
    // see them being reset.
    w.Button1->setText(QStringLiteral("Дата: 19.06.2004"));
    w.BitBtn2->setText(QStringLiteral("Нет чтения"));
    // The station will not answer the 200, and closing the port must not depend on an answer.
    bench.station->setFaults({.silent = true});
    QTest::mouseClick(w.BitBtn10, Qt::LeftButton);
    settle(w);
    EXPECT_EQ(bench.received(1), bytes({200}));
    EXPECT_FALSE(w.link().isOpen());
    EXPECT_EQ(w.memoLines(),
              (QStringList{"Связь со станцией разорвана...",
                           "Если хотите продолжить работу со станцией незабудьте Подключиться"}));
    EXPECT_TRUE(w.BitBtn9->isEnabled());
    EXPECT_FALSE(w.BitBtn10->isEnabled());
    EXPECT_FALSE(w.BitBtn2->isEnabled());
    EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("Чтение"));
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Дата Процессора"));
    EXPECT_EQ(w.Edit8->text(), QString()) << "the serial of the connection that ended";
    EXPECT_EQ(w.serialNumber(), QString());
    for (QWidget* off :
         std::initializer_list<QWidget*>{w.Panel1, w.Panel3, w.Panel4, w.Panel5, w.GroupBox1, w.BitBtn1})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}

TEST(TuningWindowLink, DisconnectCancelsAPendingReadback) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    // setChecked() does not emit clicked(), and no read-back starts here: the log at the end has
    // no 140 before the 90.
    w.CheckBox1->setChecked(true);
    w.BitBtn3->click();
    settle(w);
    ASSERT_TRUE(w.readbackTimer().isActive());
    w.BitBtn10->click();
    settle(w);
    EXPECT_FALSE(w.readbackTimer().isActive());
    const QStringList afterDisconnect = w.memoLines();
    // A read-back comes about 1.5 s after a command, so 1.8 s is enough for one that was not
    // cancelled to show.
    QTest::qWait(1800);  // past the read-back's time
    EXPECT_EQ(w.memoLines(), afterDisconnect);
    // The command and the disconnect, with no 140 between or after them.
    EXPECT_EQ(bench.station->received(), bytes({90, 200}));
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}

TEST(TuningWindowLink, ModelChoiceSendsTheIndexAndLoadsThePreset) {
    const struct {
        int item;
        int sent;
        const char* model;  // StationModel afterwards
        const char* corf;
        const char* firstLabel;
    } cases[] = {
        {-1, 255, "TM19", "19", "450-453"},  // keeps the model from "Poz"
        {5, 5, "TM19", "19", "450-453"},
        {0, 0, "TM17", "17", "140-146"},
        {1, 1, "TM16", "16", "38-40"},
        {2, 2, "TM16", "16", "38-40"},
        {3, 3, "TM19", "19", "450-453"},
        {4, 4, "TM18", "18", "450-453"},  // TM18 keeps the labels it found
    };
    for (const auto& c : cases) {
        // A new bench for each case, because the choice is saved as "Poz" and would otherwise
        // decide the model the next case starts with.
        StationBench bench;
        ASSERT_TRUE(bench.station.ok());
        // Each preset has a CORF of its own, so the text of Edit1 tells which one was loaded.
        writeOptionsFile(QStringLiteral("[All]\r\nPoz=TM19\r\n[Ports]\r\nCOM2=") + bench.station.link() +
                         QStringLiteral("\r\n[TM17]\r\nCORF=17\r\n[TM16]\r\nCORF=16\r\n[TM19]\r\nCORF=19\r\n"
                                        "[TM18]\r\nCORF=18\r\n"));
        TForm1& w = bench.connect();
        ASSERT_TRUE(w.isConnected());
        // 77 is in none of the presets, so a preset that was not loaded cannot pass unnoticed.
        w.Edit1->setText(QStringLiteral("77"));
        w.ComboBox1->setCurrentIndex(c.item);
        QTest::mouseClick(w.BitBtn22, Qt::LeftButton);
        settle(w);
        // 65, 0, 97 come before each index; the fourth byte is the one that differs between cases.
        EXPECT_EQ(bench.received(4), bytes({65, 0, 97, c.sent})) << c.item;
        EXPECT_EQ(bench.tunerSide().state().modelIndex, c.sent) << c.item;
        EXPECT_EQ(w.StationModel(), QString::fromLatin1(c.model)) << c.item;
        // The model is also written back to the options file; for item 5 and for no choice that is
        // the TM19 it started with.
        EXPECT_EQ(loadIniFile(optionsFilePath())->readString("All", "Poz", ""), QString::fromLatin1(c.model));
        EXPECT_EQ(w.Edit1->text(), QString::fromLatin1(c.corf)) << c.item;
        EXPECT_EQ(w.StringGrid1->cell(0, 1), QString::fromLatin1(c.firstLabel)) << c.item;
        EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << c.item;
    }
}

TEST(TuningWindowLink, ReadbackWaitsForARunningExchange) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    QTest::mouseClick(w.CheckBox1, Qt::LeftButton);  // reads now, and again in 800 ms
    settle(w);
    ASSERT_EQ(w.memoLines().size(), 3);
    ASSERT_TRUE(w.readbackTimer().isActive());
    bench.station->clearLog();
    // 42 bytes at 40 ms each make about 1.7 s, so the read-back set for 800 ms falls due in the
    // middle of the write.
    bench.station->setFaults({.lateMs = 40});  // the block write takes well over 800 ms
    w.BitBtn1->click();
    settle(w);
    EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << bench.dialogs.messages.join(" | ").toStdString();
    // The 42 bytes of the write and one more for the postponed read-back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bench.station->received().size() >= 43; }, 60000));
    const auto sent = bench.station->received();
    // Looks at the write's own 42 bytes, indexes 0..41. A 140 among them would be a read-back that
    // broke into the block.
    EXPECT_EQ(std::count(sent.begin(), sent.begin() + 42, std::uint8_t{140}), 0)
        << "no read-back inside the block write";
    // Index 42 is the first byte after the block: the read-back was put off, not dropped.
    EXPECT_EQ(sent[42], 140);
    EXPECT_EQ(bench.tunerSide().completedBlockWrites(), 1);
}
