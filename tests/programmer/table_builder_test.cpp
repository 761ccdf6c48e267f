/*
 * Runs the channel table builder on typed texts for count, start frequency and step, and checks
 * both of its outcomes. Refused input must give the right message, beep flag and work area flag,
 * which together show the order the rules run in. Accepted input must give a full grid of default
 * cells whose frequencies climb by the step and stay at the band's upper limit once they reach it.
 */
#include "programmer/editor/table_builder.h"
#include "programmer/plan/general_settings.h"

#include <gtest/gtest.h>

namespace {

const QString kCountMessage = QStringLiteral("Вы не ввели количество каналов или ввели слишком много");
const QString kStartMessage = QStringLiteral("Частота должна быть кратна 6,25кГц");
const QString kStepMessage = QStringLiteral("Шаг смещения должен быть кратен 6,25кГц");

// One refused input and all that the failure must report. An empty message stands for the text of
// the row at index 8, so the range message need not be repeated.
struct Refusal {
    const char* count;
    const char* start;
    const char* step;
    QString message;
    bool beep;
    bool workAreaShown = false;  // the count is read only after the memo and the grid are shown
};

// Several rows break more than one rule, and the message shows which rule came first. "100" with
// 140003 and 7 reports the count, and "3" with the same two texts reports the start. "a" with
// 139993,75 reports the range, and only with a good frequency does "a" itself get named.
TEST(TableBuilder, RefusalsInRuleOrder) {
    const StationProfile& tm17 = kProfile144to174;
    const Refusal cases[] = {
        {"", "140000", "12,5", kCountMessage, true},
        {"100", "140000", "12,5", kCountMessage, true},
        {"-1", "140000", "12,5", kCountMessage, true, true},  // pasted: no negative tables
        {"100", "140003", "7", kCountMessage, true},          // the count comes first
        {"3", "140003", "7", kStartMessage, true},
        {"3", "140000", "7", kStepMessage, true},
        // Digits beyond any 64-bit count of hundredths are no grid value.
        {"3", "99999999999999999999999", "12,5", kStartMessage, true},
        {"3", "140000", "6250000000000000000000", kStepMessage, true},
        {"3", "139993,75", "12,5",
         QStringLiteral("Введенная частота не соответствует частотному диапазону, частотный "
                        "диапазон 140-174 МГц"),
         false},
        {"3", "174006,25", "0", QString(), false},  // filled below: same message
        {"3", "14a", "12,5", QStringLiteral("'14a' is not a valid floating point value"), false},
        {"3", "140000", "", QStringLiteral("'' is not a valid floating point value"), false},
        {"3", "140000,", "x", QStringLiteral("'x' is not a valid floating point value"), false},
        {"a", "139993,75", "12,5",
         QStringLiteral("Введенная частота не соответствует частотному диапазону, частотный "
                        "диапазон 140-174 МГц"),
         false},  // the count is read as a number only after the frequency tests
        {"a", "140000", "12,5", QStringLiteral("'a' is not a valid integer value"), false, true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE((c.count + QByteArray(" / ") + c.start + " / " + c.step).toStdString());
        const auto r = BuildChannelTable(QString::fromUtf8(c.count), QString::fromUtf8(c.start),
                                         QString::fromUtf8(c.step), tm17);
        EXPECT_FALSE(r.ok());
        // Index 8 is the 139993,75 row. A row added or removed above it shifts the index, and the
        // 174006,25 row would then be held to the wrong text.
        EXPECT_EQ(r.error(), c.message.isEmpty() ? cases[8].message : c.message);
        EXPECT_EQ(r.failure().errorBeep, c.beep);
        EXPECT_EQ(r.failure().workAreaShown, c.workAreaShown);
    }
}

// A start of 1000 lies on the 6,25 grid (160 steps) and below the lower limit of these three
// bands, and a step of 0 passes the grid rule. The range rule is therefore the one that answers,
// with the band's own limits in its text.
TEST(TableBuilder, LimitsMessageOfEveryProfile) {
    const std::pair<const StationProfile*, const char*> cases[] = {
        {&kProfile30to60, "30-60"}, {&kProfile144to174, "140-174"}, {&kProfile400to486, "400-486"}};
    for (const auto& [profile, range] : cases) {
        const StationProfile& p = *profile;
        const auto r = BuildChannelTable("1", "1000", "0", p);
        EXPECT_TRUE(r.error().endsWith(QStringLiteral("диапазон %1 МГц").arg(QLatin1String(range))))
            << r.error().toStdString();
    }
}

struct Grid {
    const char* count;
    const char* start;
    const char* step;
    QStringList frequencies;
};

// With 173000 and a step of 500 the third channel lands on 174000; the fourth would be 174500 and
// is held at 174000. A count of "0" or "00" is accepted and gives a table without rows, and "03"
// counts as three.
TEST(TableBuilder, FrequenciesAndDefaults) {
    const StationProfile& tm17 = kProfile144to174;
    const Grid cases[] = {
        {"3", "140000", "12,5", {"140000", "140012,5", "140025"}},
        {"4", "173000", "500", {"173000", "173500", "174000", "174000"}},
        {"2", "140006,25", "0", {"140006,25", "140006,25"}},
        {"03", "174000", "6,25", {"174000", "174000", "174000"}},
        {"0", "140000", "6,25", {}},
        {"00", "140000", "6,25", {}},
    };
    for (const Grid& c : cases) {
        SCOPED_TRACE((c.count + QByteArray(" ") + c.start).toStdString());
        const auto r = BuildChannelTable(c.count, c.start, c.step, tm17);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        EXPECT_EQ(r->table.headers, standardHeaders());
        EXPECT_EQ(r->settings, settingsTemplate());
        // Must stop the test on a mismatch, because the loop below indexes the rows by the
        // expected count.
        ASSERT_EQ(r->table.rows.size(), static_cast<std::size_t>(c.frequencies.size()));
        for (int k = 0; k < c.frequencies.size(); ++k) {
            const ChannelRow& row = r->table.rows[k];
            EXPECT_EQ(row[Column::Rx], c.frequencies[k]);
            EXPECT_EQ(row[Column::Tx], c.frequencies[k]);
            // The cells in column order: a channel number counted from one, the same frequency for
            // receive and transmit, then the defaults of a new channel.
            const std::array<QString, kColumnCount> expected = {QString::number(k + 1),
                                                                c.frequencies[k],
                                                                c.frequencies[k],
                                                                "Нет",
                                                                "Нет",
                                                                "Нет",
                                                                "Нет",
                                                                "Нет",
                                                                "Нет",
                                                                "1",
                                                                "4",
                                                                "1",
                                                                "",
                                                                "25",
                                                                "",
                                                                "Норм",
                                                                "Нет",
                                                                ""};
            EXPECT_EQ(row.cells, expected);
            EXPECT_TRUE(row.scan);
            EXPECT_FALSE(row.idTone);
            EXPECT_TRUE(row.active);
        }
    }
}

// Row 31 is 173800 + 31 × 6,25 = 173993,75 and row 32 reaches 174000 exactly. Without the limit
// row 98 would stand at 174412,5.
TEST(TableBuilder, NinetyNineChannelsStopAtTheUpperLimit) {
    const StationProfile& tm17 = kProfile144to174;
    const auto r = BuildChannelTable("99", "173800", "6,25", tm17);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->table.rows.size(), 99u);
    EXPECT_EQ(r->table.rows[31][Column::Rx], QStringLiteral("173993,75"));
    EXPECT_EQ(r->table.rows[32][Column::Rx], QStringLiteral("174000"));
    EXPECT_EQ(r->table.rows[98][Column::Rx], QStringLiteral("174000"));
}

}  // namespace
