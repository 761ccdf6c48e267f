// "Сравнить со станцией" against the virtual station over a pseudo-terminal:
// the differences in the station's terms, and the plan left as it was.

#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "programmer/editor/data_check.h"
#include "programmer/link/station_compare.h"
#include "programmer/plan/plan_file.h"

#include <gtest/gtest.h>

using namespace transfer_test;

namespace {

QByteArray planBytes(const ProgrammerState& s) {
    return planDocument(s.table, s.generalSettings, s.BandCode, s.ModuleType).toBytes().value_or("?");
}

// The window's way: "Контроль" on a copy, then the comparison.
StationComparison compareChecked(StationProtocol& protocol, const ProgrammerState& plan) {
    CheckedPlan checked;
    const CheckOutcome check = checkCopyOfPlan(plan, checked.image);
    checked.passed = check.passed;
    checked.message = check.message;
    return compareWithStation(protocol, plan, checked, {});
}

}  // namespace

TEST(StationCompare, ShowsWhatDiffersAndLeavesThePlanByteIdentical) {
    testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    auto protocol = openStationProtocol(station.link());
    ProgrammerState plan = checkedPlan(12, kProfile400to486, 2);
    ASSERT_TRUE(plan.DataChecked);
    ASSERT_EQ(protocol->write(plan.image, {}, nullptr).end, TransferEnd::Done);

    // The same plan: its "401000" is the station's "401000,00".
    const QByteArray before = planBytes(plan);
    const ProgrammerState copy = plan;
    StationComparison same = compareChecked(*protocol, plan);
    EXPECT_EQ(same.end, TransferEnd::Done) << same.message.toStdString();
    EXPECT_TRUE(same.differences.isEmpty()) << same.differences.join('\n').toStdString();
    EXPECT_EQ(planBytes(plan), before);
    EXPECT_EQ(plan.image.Channels, copy.image.Channels);
    EXPECT_TRUE(plan.DataChecked);

    // Changed in the plan after the write: named column by column.
    plan.table.rows[0][Column::CtcRx] = QStringLiteral("88,5");
    plan.table.rows[4].scan = !plan.table.rows[4].scan;
    plan.generalSettings.replaceInStrings(QStringLiteral("Громкость=8"), QStringLiteral("Громкость=3"));
    const QByteArray changed = planBytes(plan);
    StationComparison differs = compareChecked(*protocol, plan);
    EXPECT_EQ(differs.end, TransferEnd::Done);
    EXPECT_EQ(
        differs.differences,
        (QStringList{"Общие установки, Громкость: 3 → 8", "канал 1, CTC_Rx: 88,5 → Нет",
                     QStringLiteral("канал 5, Скан.: %1").arg(plan.table.rows[4].scan ? "+ → -" : "- → +")}))
        << differs.differences.join('\n').toStdString();
    EXPECT_EQ(planBytes(plan), changed);

    // A plan the check refuses is compared as its texts stand.
    plan.table.rows[1][Column::PowerMax] = QStringLiteral("1");
    const StationComparison refused = compareChecked(*protocol, plan);
    ASSERT_FALSE(refused.differences.isEmpty());
    EXPECT_TRUE(refused.differences[0].startsWith("План не прошёл \"Контроль\""));

    // A silent station: the read's own message, no list.
    station->setFaults({.silent = true});
    const StationComparison silent = compareChecked(*protocol, plan);
    EXPECT_EQ(silent.end, TransferEnd::TimedOut);
    EXPECT_TRUE(silent.differences.isEmpty());
}
