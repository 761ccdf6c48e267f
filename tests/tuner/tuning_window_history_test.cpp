// The calibration history from the tuning window, against the virtual
// station, with the history in the local file and on a PostgreSQL server:
// complete reads and writes add records, failed ones do not, "История" lists
// the station's records with the changed values marked, and a chosen record
// goes back into the block exactly.

#include "tuning_window_fixture.h"

#include "history_fixture.h"
#include "support/postgres_server.h"
#include "tuner/windows/history_window.h"
#include "tuner/windows/string_grid.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace tuner;
using namespace tuner_test;

namespace {

enum class Store { LocalFile, Server };

class TuningWindowHistory : public ::testing::TestWithParam<Store> {
protected:
    // The bench, with the options file pointing the history where the case says.
    StationBench& bench() {
        // Built on the first call and kept, so later calls in a test get the same bench. The bench
        // comes before the options because its configuration folder decides where they are saved,
        // and both come before connect(), since the window takes its options at its start.
        if (!bench_) {
            bench_ = std::make_unique<StationBench>();
            if (GetParam() == Store::Server) {
                server_ = std::make_unique<PostgresServer>();
                if (server_->ok()) {
                    // This text replaces the whole options file, so COM2 has to be named in it
                    // along with the server's section.
                    QString text =
                        QStringLiteral("[Ports]\r\nCOM2=") + bench_->station.link() + QStringLiteral("\r\n");
                    writeOptionsFile(text + server_->optionsSection());
                }
            }
        }
        return *bench_;
    }
    // In the Server case bench() has to run first, as it creates server_. For LocalFile the left
    // side is false, so the null server_ is not touched.
    bool serverMissing() { return GetParam() == Store::Server && !server_->ok(); }

    std::unique_ptr<StationBench> bench_;
    std::unique_ptr<PostgresServer> server_;
};

void setValueFields(TForm1& w, int base) {
    // Gives each field its own value, so a swapped position shows: base 100 fills 118..134, base 7
    // fills 25..41.
    for (int p = 18; p <= 34; ++p) w.valueField(p)->setText(QString::number(base + p));
}

QStringList actions(const CalibrationRecords& records) {
    QStringList list;
    for (const auto& r : records) list << r.action;
    return list;
}

}  // namespace

TEST_P(TuningWindowHistory, CompleteReadsAndWritesAreRecordedAndOneComesBack) {
    StationBench& b = bench();
    if (serverMissing()) GTEST_SKIP() << server_->whyNot().toStdString();
    ASSERT_TRUE(b.station.ok());
    TForm1& w = b.connect();
    w.BitBtn13->click();
    settle(w);
    ASSERT_EQ(w.Edit8->text(), QStringLiteral("170001"));
    w.Button1->click();
    settle(w);

    w.BitBtn2->click();  // Чтение
    settle(w);
    setValueFields(w, 100);
    w.BitBtn1->click();  // Запись
    settle(w);
    w.StringGrid1->setCurrentCell(1, 2);  // row 1 of "УНЧ Выкл."
    w.Edit7->setText(QStringLiteral("33"));
    w.BitBtn15->click();  // Переписать ряд
    settle(w);
    // A timed read-back would put a byte of its own on the line, and the log is compared further
    // down.
    w.readbackTimer().cancel();

    const auto records = listedRecords(w.ledger(), QStringLiteral("170001"));
    // Newest first: index 0 is the rewrite, 1 the write, 2 the read. The checks below rely on this
    // order.
    ASSERT_EQ(actions(records), (QStringList{"Переписать ряд", "Запись", "Чтение"}));
    const CalibrationRecord& written = records.at(1);
    EXPECT_EQ(written.model, w.StationModel());
    // mid(6) cuts the six characters of "Дата: " and leaves the bare date.
    EXPECT_EQ(written.processorDate, w.Button1->text().mid(6));
    EXPECT_FALSE(written.bench.isEmpty());
    EXPECT_TRUE(written.recordedAt.endsWith(QLatin1Char('Z'))) << written.recordedAt.toStdString();
    // values counts from 0, so index 18 is position 19, which setValueFields filled with 100 + 19
    // = 119.
    EXPECT_EQ(written.values[18].value, 119);  // CORF
    // Index 12 is position 13, one of the five (13..17) that go out as 0.
    EXPECT_EQ(written.values[12].value, 0) << "what went to the station";
    // parameterBlockOf counts from 1, unlike values. The rewrite put 33 into positions 7..12, the
    // second level column, and left 1..6 as the write had them.
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(parameterBlockOf(records.at(0))[p], p >= 7 ? 33 : parameterBlockOf(written)[p]) << p;

    // "История": newest first, the rewritten column marked against the write before it.
    w.BitBtn25->click();
    settle(w);
    HistoryWindow* h = w.historyWindow();
    ASSERT_NE(h, nullptr);
    // The history window exists right after the click, but its rows come later, so row checks have
    // to wait for listed().
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->listed(); }, 60000));
    // Pictures are saved just when the variable names a folder; no check depends on them.
    if (const QByteArray shots = qgetenv("T17K_SCREENSHOTS"); !shots.isEmpty()) {
        w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/tuner-window.png"));
        h->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/tuner-history.png"));
    }
    EXPECT_EQ(h->windowTitle(), QStringLiteral("История"));
    EXPECT_TRUE(h->LedgerState->text().contains(GetParam() == Store::Server
                                                    ? QStringLiteral("соединение не зашифровано")
                                                    : QStringLiteral("Журнал мастерской: файл ")))
        << h->LedgerState->text().toStdString();
    ASSERT_EQ(h->RecordList->rowCount(), 3);
    EXPECT_EQ(h->RecordList->item(0, 2)->text(), QStringLiteral("Переписать ряд"));
    // Worked out from the two records instead of listing all six names, because a level that
    // already held 33 has not changed and must not be marked.
    QStringList changed;
    for (int p = 7; p <= 12; ++p)
        if (parameterBlockOf(records.at(0))[p] != parameterBlockOf(written)[p])
            changed << historyValueName(p);
    EXPECT_EQ(h->changedNames(), changed);
    EXPECT_FALSE(changed.isEmpty());

    // The oldest record (the read) back into the block; nothing goes out.
    setValueFields(w, 7);
    b.station->clearLog();
    // Row 2 is the oldest of the three records, so there is no earlier one to compare it with.
    h->RecordList->setCurrentCell(2, 0);
    EXPECT_TRUE(h->changedNames().isEmpty()) << "nothing before the first record";
    h->LoadButton->click();
    settle(w);
    EXPECT_EQ(w.parameterBlock(), parameterBlockOf(records.at(2)));
    EXPECT_EQ(w.Edit1->text(), QString::number(records.at(2).values[18].value));
    // Gives bytes that loading might have sent time to reach the log before it is checked for
    // being empty.
    QTest::qWait(50);
    EXPECT_TRUE(b.station->received().empty()) << "nothing is sent until Запись";
    w.BitBtn1->click();
    settle(w);
    const auto& held = b.tunerSide().state().block;
    // The station's block counts from 0, so position p is at p - 1. Positions 13..17 arrive as 0
    // whatever the record holds there.
    for (int p = 1; p <= 34; ++p)
        EXPECT_EQ(held[static_cast<std::size_t>(p - 1)],
                  p >= 13 && p <= 17 ? 0 : parameterBlockOf(records.at(2))[p])
            << p;
    EXPECT_TRUE(b.dialogs.messages.isEmpty()) << b.dialogs.messages.join(" | ").toStdString();
    // The three records from before plus the write just made; loading a record adds none.
    EXPECT_EQ(listedRecords(w.ledger(), QStringLiteral("170001")).size(), 4u);

    // A write the station does not take is no record.
    b.station->setFaults({.silent = true});
    w.BitBtn1->click();
    settle(w);
    w.BitBtn2->click();
    settle(w);
    EXPECT_EQ(listedRecords(w.ledger(), QStringLiteral("170001")).size(), 4u);
}

TEST_P(TuningWindowHistory, EveryRecordHasTheSerialTheConnectionReceived) {
    StationBench& b = bench();
    if (serverMissing()) GTEST_SKIP() << server_->whyNot().toStdString();
    ASSERT_TRUE(b.station.ok());
    TForm1& w = b.connect();
    // The first, as-found read of the station, without "Считать" before it.
    w.BitBtn2->click();
    settle(w);
    const auto found = listedRecords(w.ledger(), QStringLiteral("170001"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.at(0).action, kHistoryReadAction);
    EXPECT_EQ(found.at(0).processorDate, QStringLiteral("19.06.2004"));
    w.BitBtn25->click();
    ASSERT_NE(w.historyWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.historyWindow()->listed(); }, 60000));
    EXPECT_TRUE(w.historyWindow()->Caption->text().startsWith(QStringLiteral("станция 170001")))
        << w.historyWindow()->Caption->text().toStdString();
    ASSERT_EQ(w.historyWindow()->RecordList->rowCount(), 1);

    // A station that knows neither the serial-number nor the date command:
    // connected as ever, no box, and its records say that no serial was read.
    w.BitBtn10->click();
    settle(w);
    // 80 and 125 are the bytes that ask for the serial number and the date. They are set while
    // disconnected, so the next connect already meets them.
    b.station->setFaults({.unknownCommands = {80, 125}});
    w.BitBtn9->click();
    settle(w);
    ASSERT_TRUE(w.isConnected());
    EXPECT_TRUE(b.dialogs.messages.isEmpty()) << b.dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(w.Edit8->text(), QString());
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Дата Процессора"));
    w.BitBtn2->click();
    settle(w);
    // Records made without a serial number are found under the empty one.
    const auto unknown = listedRecords(w.ledger(), QString());
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(shownSerialNumber(unknown.at(0)), QStringLiteral("серийный номер не считан"));
    EXPECT_EQ(unknown.at(0).processorDate, QString());
    EXPECT_EQ(listedRecords(w.ledger(), QStringLiteral("170001")).size(), 1u) << "not the earlier station's";
}

INSTANTIATE_TEST_SUITE_P(Stores, TuningWindowHistory, ::testing::Values(Store::LocalFile, Store::Server),
                         [](const auto& info) {
                             // gtest appends this name to the test's own, so a failure shows which
                             // store it was instead of a bare index.
                             return info.param == Store::Server ? "Server" : "LocalFile";
                         });

TEST(TuningWindowHistoryServer, ServerAwaySaidOnceRecordsHandedOverWhenBack) {
    StationBench b;
    ASSERT_TRUE(b.station.ok());
    PostgresServer server;
    if (!server.ok()) GTEST_SKIP() << server.whyNot().toStdString();
    writeOptionsFile(QStringLiteral("[Ports]\r\nCOM2=") + b.station.link() + QStringLiteral("\r\n") +
                     server.optionsSection());
    TForm1& w = b.connect();
    w.BitBtn13->click();
    settle(w);
    w.BitBtn2->click();
    settle(w);
    // The first record has to be on the server before it stops; otherwise it would count among the
    // pending ones below.
    ASSERT_TRUE(handedOver(w.ledger()));
    ASSERT_TRUE(server.stop());
    w.BitBtn2->click();
    settle(w);
    w.BitBtn1->click();
    settle(w);
    // The read and the write made while the server is away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ledger().serverState().pending == 2; }, 60000));
    // Two records could not be handed over, yet the user gets a single box.
    ASSERT_EQ(b.dialogs.messages.size(), 1) << b.dialogs.messages.join(" | ").toStdString();
    EXPECT_TRUE(b.dialogs.messages[0].startsWith(QStringLiteral("История недоступна: ")));
    EXPECT_TRUE(b.dialogs.messages[0].contains(QStringLiteral("записи сохраняются в ")))
        << "the record is kept locally and the user is told so";
    EXPECT_EQ(listedRecords(w.ledger(), QStringLiteral("170001")).size(), 3u) << "the bench's own while away";

    ASSERT_TRUE(server.start());
    // This new record is also the occasion on which the two waiting ones are handed over.
    w.BitBtn2->click();
    settle(w);
    EXPECT_TRUE(handedOver(w.ledger()));
    const auto all = listedRecords(w.ledger(), QStringLiteral("170001"));
    // Newest first: this read, the write and read made while the server was away, then the first
    // read. Four entries also show that handing over duplicated nothing.
    EXPECT_EQ(actions(all), (QStringList{"Чтение", "Запись", "Чтение", "Чтение"}));
    EXPECT_EQ(b.dialogs.messages.size(), 1);
}
