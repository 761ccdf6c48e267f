// The tuning window while the line thread talks to the station: the window
// paints and takes clicks during a block write, "Отключиться" stops the write
// after its current byte, and a new connection shows only what its own
// station said.

#include "tuning_window_fixture.h"

#include "tuner/calibration/opros_file.h"
#include "history_fixture.h"
#include "tuner/link/tuner_link.h"
#include "tuner/windows/string_grid.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace tuner;
using namespace tuner_test;

namespace {

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // False passes the event on, so the widget still paints while being counted.
        return false;
    }
};

// A user who reads each box for a while before closing it; the window keeps
// handling events meanwhile, as under a modal box.
struct SlowReader : RecordingDialogs {
    explicit SlowReader(StationFixture& station) : station(station) {}
    void showMessage(const QString& text) override {
        // The log size as the box comes up, that is, the number of bytes sent until then.
        const std::size_t before = station->received().size();
        // qWait keeps the event loop running, so an exchange that did not stop for the box would
        // send its next byte here and be counted on the next line.
        QTest::qWait(300);
        sentWhileShown.push_back(station->received().size() - before);
        sentBefore.push_back(before);
        RecordingDialogs::showMessage(text);
    }
    StationFixture& station;
    std::vector<std::size_t> sentBefore, sentWhileShown;
};

const QStringList kDisconnectedLines = {
    QStringLiteral("Связь со станцией разорвана..."),
    QStringLiteral("Если хотите продолжить работу со станцией незабудьте Подключиться")};

}  // namespace

TEST(TuningWindowLineThread, WindowPaintsAndTakesClicksDuringABlockWrite) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Set after connect(), so that connecting itself is not slowed. The write is 42 bytes long,
    // and 42 x 80 ms is about 3.4 s.
    bench.station->setFaults({.lateMs = 80});  // the write takes over three seconds
    w.BitBtn1->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bench.station->received().size() >= 3; }, 60000))
        << "the write never got under way";

    PaintCounter counter;
    w.RadioButton1->installEventFilter(&counter);
    const QImage before = w.grab().toImage();
    QTest::mouseClick(w.RadioButton1, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 30000)) << "the window paints";
    const QImage after = w.grab().toImage();
    // Checked after the click and both pictures: no write completed and fewer than 42 bytes in the
    // log mean that all of it happened during the write.
    EXPECT_EQ(bench.tunerSide().completedBlockWrites(), 0) << "all this while the write went on";
    EXPECT_LT(bench.station->received().size(), 42u);
    EXPECT_NE(before, after) << "COM1 is shown chosen";
    EXPECT_EQ(w.PortNumber(), 1);

    settle(w);
    // Choosing COM1 meanwhile must not disturb the write, which still ends on the station at COM2.
    EXPECT_EQ(bench.tunerSide().completedBlockWrites(), 1);
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << bench.dialogs.messages.join(" | ").toStdString();
}

TEST(TuningWindowLineThread, DisconnectInTheMiddleOfAnExchangeStopsItAfterTheCurrentByte) {
    const struct {
        const char* name;
        std::function<void(TForm1&)> start;
        std::size_t bytesBeforeDisconnect;
        // A pointer to member, because each case builds its own window and no button exists yet
        // when the table is made.
        QPushButton* TForm1::*button;  // usable again after the next connect
    } cases[] = {
        {"Запись", [](TForm1& w) { w.BitBtn1->click(); }, 10, &TForm1::BitBtn1},
        {"Переписать ряд",
         [](TForm1& w) {
             w.StringGrid1->setCurrentCell(1, 1);
             w.Edit7->setText(QStringLiteral("5"));
             w.BitBtn15->click();
         },
         10, &TForm1::BitBtn15},
        {"Считать", [](TForm1& w) { w.BitBtn13->click(); }, 2, &TForm1::BitBtn13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StationBench bench;
        ASSERT_TRUE(bench.station.ok());
        TForm1& w = bench.connect();
        // A byte every 100 ms or so: the click comes well within one byte's time.
        bench.station->setFaults({.lateMs = 100});
        c.start(w);
        // Waits until the exchange is well under way, so that the click interrupts it instead of
        // coming before its first byte.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return bench.station->received().size() >= c.bytesBeforeDisconnect; }, 60000))
            << "the exchange never got under way";
        // Taken right before the click; the limit on later bytes is measured from here.
        const std::size_t sentBeforeClick = bench.station->received().size();
        w.BitBtn10->click();
        settle(w);

        const auto sent = bench.station->received();
        const auto disconnect = std::find(sent.begin(), sent.end(), std::uint8_t{200});
        ASSERT_NE(disconnect, sent.end()) << "200 goes out";
        EXPECT_EQ(disconnect + 1, sent.end()) << "nothing after it";
        // The index of 200 equals the number of bytes before it. With 10 bytes logged at the
        // click, one more may be under way, so 200 is at index 11 at the latest.
        EXPECT_LE(static_cast<std::size_t>(disconnect - sent.begin()), sentBeforeClick + 1)
            << "at most the byte under way after the click";
        EXPECT_EQ(bench.tunerSide().completedBlockWrites(), 0);
        EXPECT_EQ(w.memoLines(), kDisconnectedLines);
        EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << bench.dialogs.messages.join(" | ").toStdString();
        // Neither the file nor a history record may come from an exchange that was stopped
        // halfway.
        EXPECT_FALSE(QFileInfo::exists(oprosFilePath())) << "the block was not written";
        EXPECT_TRUE(listedRecords(w.ledger(), QStringLiteral("170001")).empty());
        EXPECT_EQ(w.Edit8->text(), QString());
        EXPECT_FALSE(w.isConnected());
        EXPECT_FALSE(w.BitBtn10->isEnabled());
        EXPECT_FALSE(w.link().isOpen());

        bench.station->setFaults({});
        w.BitBtn9->click();
        settle(w);
        ASSERT_TRUE(w.isConnected());
        // The stopped exchange must not leave the button that started it disabled.
        EXPECT_TRUE((w.*c.button)->isEnabled());
    }
}

TEST(TuningWindowLineThread, ReconnectToAnotherStationShowsOnlyWhatItSaid) {
    const struct {
        const char* name;
        vstation::Faults faults;  // of the second station
        const char* serial;       // Edit8 after connecting to it
        const char* caption;      // Button1
    } cases[] = {
        {"answers", {}, "5A0B0C", "Дата: 01.02.0003"},
        {"knows no serial or date", {.unknownCommands = {80, 125}}, "", "Дата Процессора"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StationBench bench;
        ASSERT_TRUE(bench.station.ok());
        StationFixture other;
        ASSERT_TRUE(other.ok());
        auto state = vstation::defaultTunerState();
        // Shown as two hex digits a byte with leading zeros kept, hence "5A0B0C".
        state.serialNumber = {0x5A, 0x0B, 0x0C};
        // Day, month and the two halves of the year, each shown with two digits: {1, 2, 0, 3}
        // becomes 01.02.0003.
        state.processorDate = {1, 2, 0, 3};
        other->tunerSide().setState(state);
        other->setFaults(c.faults);

        TForm1& w = bench.connect();
        ASSERT_EQ(w.Edit8->text(), QStringLiteral("170001"));
        ASSERT_EQ(w.Button1->text(), QStringLiteral("Дата: 19.06.2004"));
        // With the line gone the read below fails, and the window drops the connection without
        // "Отключиться" being pressed. So what the first station said is still there to be cleared
        // by the next connect.
        bench.station->stop();  // the first station's line goes
        w.BitBtn2->click();
        settle(w);
        ASSERT_EQ(w.BitBtn2->text(), QStringLiteral("Нет чтения"));
        ASSERT_FALSE(w.isConnected());

        other.mapToPort(2);  // the cable goes to the second station
        // Drops the boxes of the lost line, so the last check covers the second connection alone.
        bench.dialogs.clear();
        w.BitBtn9->click();
        settle(w);
        ASSERT_TRUE(w.isConnected());
        EXPECT_EQ(w.Edit8->text(), QString::fromLatin1(c.serial));
        EXPECT_EQ(w.Button1->text(), QString::fromUtf8(c.caption));
        // The "Нет чтения" left by the failed read has to go on connecting, before any new read.
        EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("Чтение"));
        w.BitBtn2->click();
        settle(w);
        EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("Чтение")) << "the read came";
        // In the second case the serial is empty, so this finds the record only if it was not
        // filed under the first station's 170001.
        const auto records = listedRecords(w.ledger(), QString::fromLatin1(c.serial));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records.at(0).serialNumber, QString::fromLatin1(c.serial));
        EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << bench.dialogs.messages.join(" | ").toStdString();
    }
}

TEST(TuningWindowLineThread, TheBoxOfAMissingReplyHoldsTheExchangeUntilItIsClosed) {
    // Put together by hand, as StationBench has plain recording dialogs. The order matters: the
    // dialogs hold a reference to the station and the window is given the dialogs, so each is
    // declared after what it uses and destroyed before it.
    ScopedConfigFolder config;
    StationFixture station;
    ASSERT_TRUE(station.ok());
    station.mapToPort(2);
    SlowReader dialogs(station);
    testApplication();
    TForm1 w(dialogs);
    w.BitBtn9->click();
    settle(w);
    ASSERT_TRUE(w.isConnected());
    station->clearLog();
    station->setFaults({.silent = true});
    w.valueFieldEnter(19);
    w.enterAction();  // goes on past every missing reply
    settle(w);
    EXPECT_EQ(dialogs.messages, QStringList(4, kLinkLostMessage));
    // Each entry is the log size when a box came up. One more byte at each box means that the
    // exchange sent a byte, missed its reply, and waited for the box before sending the next.
    EXPECT_EQ(dialogs.sentBefore, (std::vector<std::size_t>{1, 2, 3, 4})) << "one box for each byte";
    // No byte came in during the 300 ms that each of the four boxes stayed up.
    EXPECT_EQ(dialogs.sentWhileShown, std::vector<std::size_t>(4, 0)) << "nothing goes out under a box";
}
