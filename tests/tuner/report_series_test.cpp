// The numeric series: digits of the block, the two report cells, and "Обновить".

#include "support/recording_dialogs.h"
#include "tuner/report/numeric_series.h"
#include "tuner/report/report_session.h"

#include <gtest/gtest.h>

using namespace tuner;

namespace {

// The factor 37 is odd, so no two of the 34 values are equal and a swapped or shifted position
// shows up. Values of one, two and three digits all occur: v[0] = 5, v[1] = 42, v[6] = 227, and
// v[7] wraps to 264 - 256 = 8.
SeriesValues varied() {
    SeriesValues v{};
    for (int i = 0; i < kSeriesValueCount; ++i) v[i] = static_cast<std::uint8_t>((i * 37 + 5) % 256);
    return v;
}

// Counts in groups, not digits: zeros(34) gives 102 characters, the length of a whole series.
QString zeros(int groups) {
    return QString(groups * 3, u'0');
}

}  // namespace

TEST(ReportSeries, DigitsAreThreePerValueWithLeadingZeros) {
    SeriesValues v{};
    v[0] = 5;
    v[1] = 120;
    v[2] = 255;
    v[16] = 7;   // last of the first cell
    v[17] = 99;  // first of the second cell
    const QString text = numericSeriesText(v);
    ASSERT_EQ(text.size(), kSeriesDigitCount);
    EXPECT_TRUE(text.startsWith(QStringLiteral("005120255000")));

    const auto [first, second] = seriesReportCells(v);
    // One leading K and 17 values of three digits: 1 + 51 = 52. Both cells together hold the 34
    // values.
    ASSERT_EQ(first.size(), 52);
    ASSERT_EQ(second.size(), 52);
    EXPECT_TRUE(first.startsWith(QStringLiteral("K005120255")));
    EXPECT_TRUE(first.endsWith(QStringLiteral("007")));
    EXPECT_TRUE(second.startsWith(QStringLiteral("K099")));
    EXPECT_EQ(first.mid(1) + second.mid(1), text);
}

TEST(ReportSeries, TheTwoCellsJoinedRestoreTheValues) {
    const SeriesValues v = varied();
    const auto [first, second] = seriesReportCells(v);
    // mid(1) drops the K of each cell; with it left in, the text would be 104 characters long and
    // every group would be shifted.
    const Result<SeriesValues> back = parseNumericSeries(first.mid(1) + second.mid(1));
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(*back, v);
}

struct ParseCase {
    const char* name;
    QString text;
    QString error;                            // empty: accepted
    std::vector<std::pair<int, int>> values;  // position (from 1) -> value, when accepted
};

class ReportSeriesParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ReportSeriesParse, TakesAllOrNothing) {
    const ParseCase& c = GetParam();
    RecordingDialogs dialogs;
    ReportSession session(dialogs);
    SeriesValues block{};
    // A non-zero filling tells an untouched block from one that was cleared or partly written
    // before the refusal.
    block.fill(7);
    const bool taken = session.takeSeries(c.text, block);
    EXPECT_EQ(taken, c.error.isEmpty());
    if (c.error.isEmpty()) {
        EXPECT_TRUE(dialogs.messages.isEmpty());
        for (const auto& [position, value] : c.values)
            EXPECT_EQ(block[position - 1], value) << "position " << position;
    } else {
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.lastMessage(), c.error);
        SeriesValues untouched{};
        untouched.fill(7);
        EXPECT_EQ(block, untouched) << "a refused series must leave the block as it was";
    }
}

// A group above 255 is accepted and keeps its low byte: 300 - 256 = 44. The two cases with a bad
// group are exactly 102 characters long (90 + 3 + 9 and 2 + 100), so they pass the length check
// and fail on the group itself. In NotANumberLate that is group 31, after thirty good ones, which
// would expose values stored too early.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportSeriesParse,
    ::testing::Values(
        ParseCase{"OpenedText", QStringLiteral("Файл открыт"), QStringLiteral("Вы ввели не все цифры"), {}},
        ParseCase{"Empty", QString(), QStringLiteral("Вы ввели не все цифры"), {}},
        ParseCase{"OneShort", zeros(34).left(101), QStringLiteral("Вы ввели не все цифры"), {}},
        ParseCase{"OneOver", zeros(34) + u'0', QStringLiteral("Вы ввели не все цифры"), {}},
        ParseCase{"LowByte",
                  QStringLiteral("300") + zeros(32) + QStringLiteral("255"),
                  QString(),
                  {{1, 44}, {2, 0}, {33, 0}, {34, 255}}},
        ParseCase{"NotANumberLate",
                  zeros(30) + QStringLiteral("1x2") + zeros(3),
                  QStringLiteral("'1x2' is not a valid integer value"),
                  {}},
        ParseCase{"CyrillicGroup",
                  QStringLiteral("12") + QString(100, u'ф'),
                  QStringLiteral("'12ф' is not a valid integer value"),
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });
