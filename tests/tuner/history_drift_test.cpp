// "История" → "Дрейф" of a station with 20 records: a row a record, newest
// first, a column a value, the values that differ from the first record
// marked, and a plot of the chosen values over time.

#include "history_fixture.h"

#include "ledger/ledger_sync.h"
#include "tuner/windows/drift_view.h"
#include "tuner/windows/history_window.h"

#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QAbstractSeries>
#include <QChartView>
#include <QDateTime>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

using namespace tuner;
using namespace tuner_test;

namespace {

constexpr int kRecords = 20;
const QString kSerial = QStringLiteral("170042");

// A station whose frequency correction creeps up a step every fourth record
// and whose deviation is set once, half-way.
CalibrationRecord driftingRecord(int i) {
    ParameterBlock values;
    for (int p = 1; p <= kParameterCount; ++p) values[p] = static_cast<std::uint8_t>(100 + p);
    values[19] = static_cast<std::uint8_t>(120 + i / 4);                 // CORF
    values[18] = static_cast<std::uint8_t>(i < kRecords / 2 ? 60 : 64);  // DEV
    CalibrationRecord r =
        newCalibrationRecord(i % 3 == 0 ? kHistoryReadAction : kHistoryWriteAction, QStringLiteral("TM17"),
                             kSerial, QStringLiteral("19.06.2004"), values);
    r.recordedAt = QDateTime(QDate(2026, 11, 1), QTime(9, 0), Qt::UTC).addDays(i).toString(Qt::ISODateWithMs);
    return r;
}

}  // namespace

TEST(HistoryDrift, TwentyRecordsAsATableAndAPlot) {
    ScopedConfigFolder config;
    testApplication();
    {
        ledger::LedgerSync sync(ledger::readLedgerSettings());
        for (int i = 0; i < kRecords; ++i) ASSERT_TRUE(sync.store(driftingRecord(i)));
        ledger::ProgrammingRecord written = ledger::newProgrammingRecord(
            QStringLiteral("t17k write"), ledger::kActionWrite, QStringLiteral("COM2"), kSerial);
        written.outcome = ledger::kOutcomeVerifyPassed;
        written.planName = QStringLiteral("depot.ini");
        ASSERT_TRUE(sync.store(written));
    }
    ledger::WorkshopLedger ledger(ledger::readLedgerSettings());
    HistoryWindow window(kSerial, ledger, {});
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.listed(); }, 60000));
    window.Pages->setCurrentWidget(window.Drift);
    DriftView& drift = *window.Drift;

    ASSERT_EQ(drift.DriftTable->rowCount(), kRecords);
    ASSERT_EQ(drift.DriftTable->columnCount(), 1 + kParameterCount);
    EXPECT_EQ(drift.DriftTable->horizontalHeaderItem(19)->text(), QStringLiteral("CORF"));
    EXPECT_EQ(drift.DriftTable->item(0, 0)->text(), driftingRecord(kRecords - 1).recordedAt)
        << "newest first";
    EXPECT_EQ(drift.DriftTable->item(0, 19)->text(), QStringLiteral("124"));

    // Against the first record: CORF from the fourth record on, DEV from the
    // eleventh; nothing else, and never in the first record's own row.
    QStringList expected;
    for (int row = 0; row < kRecords; ++row) {
        const int i = kRecords - 1 - row;
        if (i >= kRecords / 2) expected << QStringLiteral("DEV@%1").arg(row);
        if (i / 4 > 0) expected << QStringLiteral("CORF@%1").arg(row);
    }
    EXPECT_EQ(drift.changedCells(), expected);

    EXPECT_EQ(drift.plottedNames(), (QStringList{QStringLiteral("DEV"), QStringLiteral("CORF")}));
    drift.ValueChoice->item(0)->setCheckState(Qt::Checked);  // UNCH_ON140_146
    EXPECT_EQ(drift.plottedNames().size(), 3);
    drift.ValueChoice->item(0)->setCheckState(Qt::Unchecked);

    ASSERT_EQ(window.ProgrammingList->rowCount(), 1) << "the plan's records of the same station below";
    EXPECT_EQ(window.ProgrammingList->item(0, 5)->text(), QStringLiteral("verify passed"));

    drift.DriftTable->scrollToItem(drift.DriftTable->item(0, kParameterCount),
                                   QAbstractItemView::PositionAtTop);
    QTest::qWait(100);
    const QByteArray shot = qgetenv("T17K_DRIFT_SCREENSHOT");
    if (!shot.isEmpty()) {
        EXPECT_TRUE(window.grab().save(QString::fromLocal8Bit(shot)));
    }
}
