// The tuning window with a workshop server that takes connections and never
// answers: "Запись" leaves Opros.txt and the record in the local file at once,
// "История" opens at once and lists this bench's records when the server's
// try ends, and the window repaints and answers clicks meanwhile.

#include "history_fixture.h"
#include "tuning_window_fixture.h"

#include "support/silent_server.h"
#include "tuner/calibration/opros_file.h"
#include "tuner/windows/history_window.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace tuner;
using namespace tuner_test;

TEST(TuningWindowHungServer, NothingWaitsForTheServer) {
    StationBench b;
    ASSERT_TRUE(b.station.ok());
    SilentServer silent;
    writeOptionsFile(QStringLiteral("[Ports]\r\nCOM2=") + b.station.link() + QStringLiteral("\r\n") +
                     silent.optionsSection());
    TForm1& w = b.connect();
    w.BitBtn13->click();
    ASSERT_EQ(w.Edit8->text(), QStringLiteral("170001"));

    QSignalSpy recorded(&w.ledger(), &ledger::WorkshopLedger::recorded);
    w.BitBtn1->click();  // Запись
    ASSERT_TRUE(recorded.wait(10000)) << "the record in the local file while the server hangs";
    EXPECT_TRUE(QFileInfo::exists(oprosFilePath())) << "Opros.txt before the record";

    w.BitBtn25->click();  // История
    HistoryWindow* h = w.historyWindow();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->listed());
    EXPECT_TRUE(h->Caption->text().contains(QStringLiteral("читаются"))) << h->Caption->text().toStdString();

    // The window paints what a click changed while the server's try runs.
    QRadioButton* step = w.RadioButton3->isChecked() ? w.RadioButton4 : w.RadioButton3;
    const QImage before = w.grab().toImage();
    QTest::mouseClick(step, Qt::LeftButton);
    EXPECT_TRUE(step->isChecked());
    EXPECT_NE(w.grab().toImage(), before);
    EXPECT_FALSE(h->listed()) << "still waiting for the server";

    ASSERT_TRUE(QTest::qWaitFor([&] { return h->listed(); }, 60000));
    EXPECT_EQ(h->RecordList->rowCount(), 1) << "this bench's record";
    EXPECT_TRUE(h->LedgerState->text().contains(QStringLiteral("ждут передачи на сервер: 1")))
        << h->LedgerState->text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.dialogs.messages.isEmpty(); }, 60000));
    EXPECT_TRUE(b.dialogs.messages[0].contains(QStringLiteral("записи сохраняются в ")))
        << b.dialogs.messages.join(" | ").toStdString();
}
