// The block and the screen texts: ShowParameters, TakeParameters and the
// descriptor table behind them.

#include "tuner/calibration/parameter_descriptors.h"
#include "tuner/calibration/parameter_texts.h"

#include <gtest/gtest.h>

#include <set>

using namespace tuner;

namespace {

// Each position gets its own value, start + p, so a byte that was left alone can be recognised
// later: blockOf(100) has 105 at position 5.
ParameterBlock blockOf(std::uint8_t start) {
    ParameterBlock block;
    for (int p = 1; p <= kParameterCount; ++p) block[p] = static_cast<std::uint8_t>(start + p);
    return block;
}

// Hidden positions keep an empty text. Since an empty text is a conversion error, a take that
// parsed them would fail.
ParameterTexts textsAll(const QString& text) {
    ParameterTexts texts;
    for (int p = 1; p <= kParameterCount; ++p)
        if (!isHiddenPosition(p)) texts[p] = text;
    return texts;
}

}  // namespace

TEST(CalibrationTexts, ShowWritesShownPositionsOnly) {
    ParameterTexts texts;
    // Position 13 is hidden, so showing the block must leave this marker in place, although the
    // block holds 113 there.
    texts[13] = QStringLiteral("untouched");
    ShowParameters(blockOf(100), texts);
    EXPECT_EQ(texts[1], QStringLiteral("101"));
    EXPECT_EQ(texts[12], QStringLiteral("112"));
    EXPECT_EQ(texts[13], QStringLiteral("untouched"));
    EXPECT_EQ(texts[18], QStringLiteral("118"));
    EXPECT_EQ(texts[34], QStringLiteral("134"));
}

// TakeParameters returns an error when it fails, so an empty result means success. Numbers are cut
// to their low byte and not refused: 300 gives 44, and -256 gives 0. Leading blanks and
// hexadecimal with a $ prefix are accepted.
TEST(CalibrationTexts, TakeStoresLowBytesAndZeroesHiddenPositions) {
    struct Case {
        const char* text;
        std::uint8_t stored;
    } cases[] = {{"0", 0},    {"255", 255}, {"256", 0}, {"300", 44},
                 {"-1", 255}, {"-256", 0},  {"  7", 7}, {"$FF", 255}};
    for (const auto& c : cases) {
        // The block starts with 14 to 18 at the hidden positions, so the zeros expected there must
        // be written by the take.
        ParameterBlock block = blockOf(1);  // hidden positions non-zero before
        ASSERT_FALSE(TakeParameters(textsAll(QString::fromLatin1(c.text)), block)) << c.text;
        for (int p = 1; p <= kParameterCount; ++p)
            EXPECT_EQ(block[p], isHiddenPosition(p) ? 0 : c.stored) << c.text << " position " << p;
    }
}

// Taken in the order 1..12, 13..17, 19..34, 18: a bad text stops there and
// what was taken before stays taken.
TEST(CalibrationTexts, TakeStopsAtFirstBadTextInItsOrder) {
    // The set holds the positions that were already stored when the bad text was met, which
    // depends on the order of taking and not on the position number alone.
    struct Case {
        int badPosition;
        std::set<int> taken;
    };
    std::set<int> upTo5 = {1, 2, 3, 4};
    // Position 18 comes last, so an error there finds the other 33 positions already stored.
    std::set<int> allButDev;
    for (int p = 1; p <= kParameterCount; ++p)
        if (p != 18) allButDev.insert(p);
    // An error at 32 comes before 18 has had its turn, so 18 is left out here although its number
    // is lower.
    std::set<int> beforeP1_40;
    for (int p = 1; p <= 31; ++p)
        if (p != 18) beforeP1_40.insert(p);
    const Case cases[] = {{1, {}}, {5, upTo5}, {18, allButDev}, {32, beforeP1_40}};
    for (const auto& c : cases) {
        ParameterTexts texts = textsAll(QStringLiteral("9"));
        texts[c.badPosition] = QStringLiteral("9x");
        ParameterBlock block = blockOf(100);
        const auto error = TakeParameters(texts, block);
        ASSERT_TRUE(error) << c.badPosition;
        EXPECT_EQ(error->position, c.badPosition);
        EXPECT_EQ(error->message, QStringLiteral("'9x' is not a valid integer value"));
        for (int p = 1; p <= kParameterCount; ++p) {
            const bool taken = c.taken.count(p) > 0;
            // A position that was reached holds 9, or 0 if it is hidden; one that was not reached
            // keeps its start value. With the bad text at 5, position 4 is 9, position 5 stays 105
            // and hidden position 13 stays 113.
            const std::uint8_t expected =
                taken ? (isHiddenPosition(p) ? 0 : 9) : static_cast<std::uint8_t>(100 + p);
            EXPECT_EQ(block[p], expected) << "bad " << c.badPosition << " position " << p;
        }
    }
}

TEST(CalibrationTexts, EmptyTextIsAConversionError) {
    ParameterTexts texts = textsAll(QStringLiteral("1"));
    // A null string is treated like an empty one: it is refused with a message and not read as
    // zero.
    texts[7] = QString();
    ParameterBlock block;
    const auto error = TakeParameters(texts, block);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, QStringLiteral("'' is not a valid integer value"));
}

// Position 18 is the last to be taken, which makes it the hardest case: a plain take would have
// changed the rest of the block by then. The whole take must show none of that, and must still
// store everything once the text is good.
TEST(CalibrationTexts, WholeTakeLeavesBlockAloneOnError) {
    ParameterTexts texts = textsAll(QStringLiteral("9"));
    texts[18] = QStringLiteral("x");
    ParameterBlock block = blockOf(100);
    ASSERT_TRUE(takeParametersWhole(texts, block));
    EXPECT_EQ(block, blockOf(100));
    texts[18] = QStringLiteral("3");
    ASSERT_FALSE(takeParametersWhole(texts, block));
    EXPECT_EQ(block[18], 3);
}

TEST(CalibrationTexts, ShowThenTakeGivesTheBlockBack) {
    ParameterBlock block = blockOf(200);  // wraps past 255
    // The hidden bytes are cleared first because they cannot make the trip: they have no text, and
    // taking sets them to 0.
    for (int p = kFirstHiddenPosition; p <= kLastHiddenPosition; ++p) block[p] = 0;
    ParameterTexts texts;
    ShowParameters(block, texts);
    ParameterBlock taken;
    ASSERT_FALSE(TakeParameters(texts, taken));
    EXPECT_EQ(taken, block);
}

// The sets detect duplicates, as insert reports false for a value already present. The lookups by
// letter and by grid cell are checked against the table they search, so each must lead back to the
// same position.
TEST(CalibrationDescriptors, TableIsConsistent) {
    int fields = 0, cells = 0, hidden = 0;
    std::set<std::string> names, labels, keys;
    std::set<char> altKeys;
    std::set<std::pair<int, int>> panelPlaces, gridPlaces;
    // Starting below zero lets the first address be 0 and still count as rising.
    int previousAddress = -1;
    for (const auto& d : parameterDescriptors()) {
        EXPECT_EQ(d.address, ParameterAddress[static_cast<std::size_t>(d.position)]);
        EXPECT_GT(d.address, previousAddress) << "addresses rise with the position";
        previousAddress = d.address;
        switch (d.place) {
            case ParameterPlace::ValueField:
                ++fields;
                EXPECT_TRUE(names.insert(d.fieldName).second) << d.fieldName;
                EXPECT_TRUE(labels.insert(d.label).second) << d.label;
                EXPECT_TRUE(altKeys.insert(d.altKey).second) << d.label;
                EXPECT_TRUE(panelPlaces.insert({d.panelColumn, d.panelRow}).second) << d.label;
                // A value field is stored in a preset under its label. Level cells have preset
                // keys of their own, which are checked for uniqueness further down.
                EXPECT_STREQ(d.presetKey, d.label);
                EXPECT_NE(std::string(d.hint), "");
                EXPECT_EQ(positionForAltKey(d.altKey), d.position);
                break;
            case ParameterPlace::LevelCell:
                ++cells;
                EXPECT_TRUE(gridPlaces.insert({d.gridColumn, d.gridRow}).second);
                EXPECT_EQ(levelCellPosition(d.gridColumn, d.gridRow), d.position);
                EXPECT_TRUE(keys.insert(d.presetKey).second);
                break;
            case ParameterPlace::Hidden:
                ++hidden;
                EXPECT_TRUE(isHiddenPosition(d.position));
                break;
        }
    }
    EXPECT_EQ(fields, kValueFieldCount);
    EXPECT_EQ(cells, 12);
    EXPECT_EQ(hidden, 5);
    // Positions start at 1, so 0 is free to mean "no such cell" or "no such letter". Row 0 and
    // column 0 hold no cells.
    EXPECT_EQ(levelCellPosition(0, 1), 0);
    EXPECT_EQ(levelCellPosition(1, 0), 0);
    EXPECT_EQ(positionForAltKey('L'), 0);
}

// The keyboard rows walk down the columns of fields: Q..O the left, A..K the right.
TEST(CalibrationDescriptors, AltLettersFollowThePanelColumns) {
    // The string index is the panel column and the letter's index is the panel row, both from 0. Q
    // is therefore column 0, row 0, and K is column 1, row 7. Moving a field in the panel means
    // changing its letter too.
    const std::string rows[] = {"QWERTYUIO", "ASDFGHJK"};
    for (int column = 0; column < 2; ++column)
        for (std::size_t row = 0; row < rows[column].size(); ++row) {
            const auto& d = parameterDescriptor(positionForAltKey(rows[column][row]));
            EXPECT_EQ(d.panelColumn, column) << rows[column][row];
            EXPECT_EQ(d.panelRow, static_cast<int>(row)) << rows[column][row];
        }
    EXPECT_STREQ(parameterDescriptor(positionForAltKey('Q')).label, "CORF");
    EXPECT_STREQ(parameterDescriptor(positionForAltKey('K')).label, "P1_40");
}
