// The repeater's "Запись": markers in place of frequencies, the refusals, and
// every channel getting its own frequency back.

#include "programmer/editor/repeater.h"
#include "programmer/plan/programmer_state.h"

#include <gtest/gtest.h>

namespace {

// A checked plan: channels numbered as given, both frequencies "15000k"
// distinct per channel (150000 + 1000 * row) so that mix-ups show.
ProgrammerState checkedPlan(std::initializer_list<int> numbers) {
    ProgrammerState state;
    state.DataChecked = true;
    int row = 0;
    for (int number : numbers) {
        ChannelRow channel;
        channel[Column::Number] = QString::number(number);
        // row counts from 0, so the first row gets 151000 and 161000, the second 152000 and
        // 162000. The value shows which row and which direction a frequency came from.
        channel[Column::Rx] = QString::number(150000 + 1000 * (row + 1));
        channel[Column::Tx] = QString::number(160000 + 1000 * (row + 1));
        state.table.rows.push_back(channel);
        // The number goes into the image as well as the table, at the same row index. A test can
        // then shorten one and leave the other as it was.
        state.image.Channels[static_cast<std::size_t>(row)][record::ChannelNumber] = static_cast<std::uint8_t>(number);
        ++row;
    }
    state.image.ChannelCount = static_cast<std::uint8_t>(row);
    return state;
}

struct Step {
    const char* channel;
    RepeaterMode mode;
};

// These short names are modes, not columns. Rx mode puts its marker into the Column::Tx cell, and
// Tx mode into the Column::Rx cell.
constexpr auto Rx = RepeaterMode::Receive;   // "Прием"
constexpr auto Tx = RepeaterMode::Transmit;  // "Передача"

struct FlowCase {
    // Becomes the end of the test's name, so it must be unique within the suite and hold only
    // letters, digits or underscores.
    const char* name;
    std::vector<Step> steps;
    // Expected (Rx, Tx) texts of rows 1..3 afterwards.
    std::array<std::pair<const char*, const char*>, 3> rows;
};

class RepeaterFlow : public testing::TestWithParam<FlowCase> {};

TEST_P(RepeaterFlow, LeavesEveryRowWithItsOwnFrequencies) {
    ProgrammerState state = checkedPlan({1, 2, 3});
    // One memory serves all steps of a flow, since a later step gives back what an earlier one put
    // aside.
    RepeaterMemory memory;
    for (const Step& step : GetParam().steps) {
        const RepeaterOutcome outcome = RunRepeaterSetup(state, memory, QString::fromLatin1(step.channel), step.mode);
        EXPECT_TRUE(outcome.message.isEmpty()) << outcome.message.toStdString();
        // The flag is not set again between steps, so the second step also shows that the setup
        // runs on a plan whose check has already lapsed.
        EXPECT_FALSE(state.DataChecked);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(state.table.rows[i][Column::Rx], QString::fromUtf8(GetParam().rows[i].first)) << "row " << i + 1;
        EXPECT_EQ(state.table.rows[i][Column::Tx], QString::fromUtf8(GetParam().rows[i].second)) << "row " << i + 1;
    }
}

// In OtherChannelInBetween both Tx cells are marked first, with 161000 and 162000 kept. Each Tx
// step must then return its own row's value, so one shared slot would give row 1 the wrong 162000.
// In ReceiveTwice the second step finds a marker in the cell; keeping that in place of 162000
// would lose the frequency.
INSTANTIATE_TEST_SUITE_P(
    Flows, RepeaterFlow,
    testing::Values(
        FlowCase{"ReceiveMarksTransmit", {{"2", Rx}}, {{{"151000", "161000"}, {"152000", "РЕТР_ПР"}, {"153000", "163000"}}}},
        FlowCase{"TransmitAfterReceiveGivesTransmitBack",
                 {{"2", Rx}, {"2", Tx}},
                 {{{"151000", "161000"}, {"РЕТР_ПП", "162000"}, {"153000", "163000"}}}},
        FlowCase{"ReceiveTwiceKeepsTheFrequency",
                 {{"2", Rx}, {"2", Rx}, {"2", Tx}},
                 {{{"151000", "161000"}, {"РЕТР_ПП", "162000"}, {"153000", "163000"}}}},
        FlowCase{"OtherChannelInBetweenDoesNotMixFrequencies",
                 {{"1", Rx}, {"2", Rx}, {"1", Tx}, {"2", Tx}},
                 {{{"РЕТР_ПП", "161000"}, {"РЕТР_ПП", "162000"}, {"153000", "163000"}}}},
        FlowCase{"BackAndForthTwice",
                 {{"3", Tx}, {"3", Rx}, {"3", Tx}, {"3", Rx}},
                 {{{"151000", "161000"}, {"152000", "162000"}, {"153000", "РЕТР_ПР"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RepeaterSetup, ReceiveUnticksScanAndClearsDataChecked) {
    ProgrammerState state = checkedPlan({5, 3, 7});
    RepeaterMemory memory;
    const RepeaterOutcome outcome = RunRepeaterSetup(state, memory, QStringLiteral("3"), Rx);
    // changedRow counts from 1 and is a row, not a channel number: channel 3 stands second, so it
    // is 2. The memory uses the same key, while table.rows counts from 0.
    EXPECT_EQ(outcome.changedRow, 2);
    EXPECT_FALSE(state.table.rows[1].scan);
    EXPECT_TRUE(state.table.rows[0].scan);
    EXPECT_FALSE(state.DataChecked);
    EXPECT_EQ(memory.tx().at(2), QStringLiteral("162000"));
}

struct RefusalCase {
    const char* channel;
    const char* message;  // empty: ends without a message
};

class RepeaterRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(RepeaterRefusal, ChangesNoCellAndClearsDataChecked) {
    ProgrammerState state = checkedPlan({1, 2, 3});
    // Only the table shrinks; the image still lists channel 3 and a count of 3. This sets up the
    // case of channel 3, which has a number in the image but no row.
    state.table.rows.resize(2);  // a smaller table made after the check
    const ChannelTable before = state.table;
    RepeaterMemory memory;
    const RepeaterOutcome outcome = RunRepeaterSetup(state, memory, QString::fromUtf8(GetParam().channel), Rx);
    EXPECT_EQ(outcome.message, QString::fromUtf8(GetParam().message));
    // 0 stands for no row, which is free because rows count from 1.
    EXPECT_EQ(outcome.changedRow, 0);
    EXPECT_FALSE(state.DataChecked);
    for (std::size_t i = 0; i < before.rows.size(); ++i) {
        EXPECT_EQ(state.table.rows[i].cells, before.rows[i].cells);
        EXPECT_TRUE(state.table.rows[i].scan);
    }
    EXPECT_TRUE(memory.tx().empty());
}

// 257 would become 1 if cut to a byte and so hit a real channel; it has to be refused as a whole
// number. 99999999999 does not fit a 32-bit integer, so it gets the same message as text that is
// no number. Channel 3 lost its row above and ends silently.
INSTANTIATE_TEST_SUITE_P(Refusals, RepeaterRefusal,
                         testing::Values(RefusalCase{"", "Вы не указали номер канала !!!"},
                                         RefusalCase{"9", "Такого номера канала нет в таблице !!!"},
                                         RefusalCase{"257", "Такого номера канала нет в таблице !!!"},
                                         RefusalCase{"1x", "'1x' is not a valid integer value"},
                                         RefusalCase{"99999999999", "'99999999999' is not a valid integer value"},
                                         RefusalCase{"3", ""}));

TEST(RepeaterSetup, MarkerWithNothingKeptLeavesAnEmptyCell) {
    // A plan file may bring a marker in: there is no frequency to give back.
    ProgrammerState state = checkedPlan({1});
    state.table.rows[0][Column::Rx] = QString::fromUtf8(kRepeaterRxMarker);
    RepeaterMemory memory;
    // Receive mode takes the marker out of the Rx cell, but the fresh memory has nothing for row
    // 1, so the cell ends up empty. The Tx cell is marked as usual.
    RunRepeaterSetup(state, memory, QStringLiteral("1"), Rx);
    EXPECT_EQ(state.table.rows[0][Column::Rx], QString());
    EXPECT_EQ(state.table.rows[0][Column::Tx], QString::fromUtf8(kRepeaterTxMarker));
}

}  // namespace
