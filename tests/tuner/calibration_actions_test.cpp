// Stepping, Enter, "Переписать" and "Переписать ряд" on the block and texts.

#include "tuner/calibration/parameter_actions.h"

#include <gtest/gtest.h>

using namespace tuner;
using Kind = ParameterOutcome::Kind;

namespace {

// A block and its texts in agreement: 100 in each visible position, 0 in each hidden one. Tests
// change single cells and compare the rest with a fresh Screen.
struct Screen {
    ParameterBlock block;
    ParameterTexts texts;
    Screen() {
        for (int p = 1; p <= kParameterCount; ++p) block[p] = isHiddenPosition(p) ? 0 : 100;
        ShowParameters(block, texts);
    }
};

constexpr int kCorf = 19;   // address 67
constexpr int kPow40 = 31;  // address 82
constexpr int kPow25 = 29;

}  // namespace

// A step counts modulo 256 and does not stop at the ends: 250 + 10 = 260 gives 4, 3 - 5 gives 254,
// 0 - 50 gives 206. Block, text and the value to send must all show the wrapped result.
TEST(CalibrationStep, WrapsAndSendsTheNewValue) {
    struct Case {
        std::uint8_t before;
        int step;
        StepDirection direction;
        std::uint8_t after;
    } cases[] = {
        {250, 10, StepDirection::Up, 4},   {3, 5, StepDirection::Down, 254},  {255, 1, StepDirection::Up, 0},
        {0, 50, StepDirection::Down, 206}, {100, 20, StepDirection::Up, 120},
    };
    for (const auto& c : cases) {
        Screen s;
        s.block[kCorf] = c.before;
        const auto outcome = stepParameter(kCorf, c.step, c.direction, s.block, s.texts);
        ASSERT_EQ(outcome.kind, Kind::SendParameter);
        EXPECT_EQ(outcome.address, 67);
        EXPECT_EQ(outcome.value, c.after);
        EXPECT_EQ(s.block[kCorf], c.after);
        EXPECT_EQ(s.texts[kCorf], QString::number(c.after));
    }
}

TEST(CalibrationStep, TuningStepChoices) {
    const int expected[] = {1, 2, 5, 10, 20, 50};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(TuningStep(i), expected[i]);
    // An index of -1, as from a list with nothing selected, falls back to the step of 1.
    EXPECT_EQ(TuningStep(-1), 1);
}

// A value typed into the field without Enter is overwritten: the step works on
// the block.
TEST(CalibrationStep, StepsTheBlockNotTheTypedText) {
    Screen s;
    s.texts[kCorf] = QStringLiteral("7");
    stepParameter(kCorf, 1, StepDirection::Up, s.block, s.texts);
    EXPECT_EQ(s.block[kCorf], 101);
    EXPECT_EQ(s.texts[kCorf], QStringLiteral("101"));
}

// Position 0 is no selection; 13 and 35 are refused in the same way. Stepping and Enter must give
// the same message, as a MemoMessage and not a MessageBox, and the step must leave the block as it
// was.
TEST(CalibrationStep, NothingSelectedOrHiddenIsRefusedInTheMessageArea) {
    for (int selected : {0, 13, 35}) {
        Screen s;
        const Screen before;
        const auto outcome = stepParameter(selected, 1, StepDirection::Up, s.block, s.texts);
        EXPECT_EQ(outcome.kind, Kind::MemoMessage);
        EXPECT_EQ(outcome.text, QStringLiteral("Вы не выбрали параметр который хотите менять"));
        EXPECT_EQ(s.block, before.block);
        const auto enter = enterParameter(selected, s.block, s.texts);
        EXPECT_EQ(enter.kind, Kind::MemoMessage);
        EXPECT_EQ(enter.text, outcome.text);
    }
}

// Raising POW_40 from 19 to 20 makes the derived position 29 come out at -14. The text shows the
// signed number while the block keeps its low byte, 256 - 14 = 242.
TEST(CalibrationStep, SteppingPow40FollowsPow25) {
    Screen s;
    s.block[kPow40] = 19;
    const auto outcome = stepParameter(kPow40, 1, StepDirection::Up, s.block, s.texts);
    EXPECT_EQ(outcome.value, 20);
    EXPECT_EQ(s.texts[kPow25], QStringLiteral("-14"));
    EXPECT_EQ(s.block[kPow25], 242);
    // Showing the block again replaces the signed text, since the block holds nothing but the
    // byte.
    ShowParameters(s.block, s.texts);
    EXPECT_EQ(s.texts[kPow25], QStringLiteral("242"));
}

// The typed number is cut to its low byte: 300 - 256 = 44, and -1 becomes 255. The field is then
// rewritten with the value sent.
TEST(CalibrationEnter, TakesEveryTextAndSendsTheSelectedLowByte) {
    struct Case {
        const char* typed;
        std::uint8_t sent;
    } cases[] = {{"300", 44}, {"-1", 255}, {"12", 12}};
    for (const auto& c : cases) {
        Screen s;
        s.texts[kCorf] = QString::fromLatin1(c.typed);
        s.texts[1] = QStringLiteral("77");  // another field goes into the block too
        const auto outcome = enterParameter(kCorf, s.block, s.texts);
        ASSERT_EQ(outcome.kind, Kind::SendParameter) << c.typed;
        EXPECT_EQ(outcome.address, 67);
        EXPECT_EQ(outcome.value, c.sent);
        EXPECT_EQ(s.texts[kCorf], QString::number(c.sent));
        EXPECT_EQ(s.block[1], 77);
    }
}

// The bad text is in position 5 while 19 is selected: all fields are converted before anything is
// sent, so one bad field blocks the others.
TEST(CalibrationEnter, ConversionErrorSendsNothing) {
    Screen s;
    s.texts[5] = QStringLiteral("abc");
    const auto outcome = enterParameter(kCorf, s.block, s.texts);
    EXPECT_EQ(outcome.kind, Kind::MessageBox);
    EXPECT_EQ(outcome.text, QStringLiteral("'abc' is not a valid integer value"));
    EXPECT_EQ(s.texts[5], QStringLiteral("abc"));  // the screen is not refreshed
}

// The selection is checked before the text, so a good "5" with nothing selected is still refused.
// An empty text and a single space count as no data, but two spaces go on to the conversion and
// fail there. A leading space is accepted and a trailing one is not. Values keep their low byte:
// 300 gives 44, -2 gives 254.
TEST(CalibrationRewrite, BlankHandlingAndValues) {
    struct Case {
        int selected;
        const char* text;
        Kind kind;
        const char* message;
        std::uint8_t value;
    } cases[] = {
        {0, "5", Kind::MessageBox, "Вы не выбрали ячеку, данные которой надо заменить", 0},
        {kCorf, "", Kind::MessageBox, "Вы не ввели данные", 0},
        {kCorf, " ", Kind::MessageBox, "Вы не ввели данные", 0},
        {kCorf, "  ", Kind::MessageBox, "'  ' is not a valid integer value", 0},
        {kCorf, "5 ", Kind::MessageBox, "'5 ' is not a valid integer value", 0},
        {kCorf, " 5", Kind::SendParameter, "", 5},
        {kCorf, "300", Kind::SendParameter, "", 44},
        {7, "-2", Kind::SendParameter, "", 254},
    };
    for (const auto& c : cases) {
        Screen s;
        const auto outcome = rewriteParameter(c.selected, QString::fromUtf8(c.text), s.block, s.texts);
        EXPECT_EQ(outcome.kind, c.kind) << c.text;
        EXPECT_EQ(outcome.text, QString::fromUtf8(c.message)) << c.text;
        if (c.kind == Kind::SendParameter) {
            EXPECT_EQ(outcome.address, ParameterAddress[static_cast<std::size_t>(c.selected)]);
            EXPECT_EQ(outcome.value, c.value);
            EXPECT_EQ(s.block[c.selected], c.value);
            EXPECT_EQ(s.texts[c.selected], QString::number(c.value));
        } else {
            // A refused rewrite must leave every position as the fresh screen had it.
            EXPECT_EQ(s.block, Screen().block) << c.text;
        }
    }
}

// Writing 250 to position 25 recomputes position 27 as 269. The text shows the full number and the
// block its low byte, 269 - 256 = 13, so the two differ here on purpose.
TEST(CalibrationRewrite, RewriteFollowsDerivedPower) {
    Screen s;
    const auto outcome = rewriteParameter(25, QStringLiteral("250"), s.block, s.texts);  // POW_5
    EXPECT_EQ(outcome.kind, Kind::SendParameter);
    EXPECT_EQ(s.texts[27], QStringLiteral("269"));  // POW_10 shown above 255
    EXPECT_EQ(s.block[27], 13);
}

// Column 1 covers positions 1 to 6 and column 2 positions 7 to 12; the other six must keep their
// 100. The outcome is a write of the whole block, not of single parameters.
TEST(CalibrationRewriteColumn, FillsTheColumnAndWritesTheBlock) {
    struct Case {
        int column;
        int firstPosition;
    } cases[] = {{1, 1}, {2, 7}};
    for (const auto& c : cases) {
        Screen s;
        s.block[14] = 9;  // as a read may have left it
        const auto outcome = rewriteLevelColumn(c.column, QStringLiteral("33"), s.block, s.texts);
        ASSERT_EQ(outcome.kind, Kind::WriteBlock);
        for (int p = 1; p <= 12; ++p) {
            const bool inColumn = p >= c.firstPosition && p < c.firstPosition + 6;
            EXPECT_EQ(s.block[p], inColumn ? 33 : 100) << "column " << c.column << " position " << p;
            EXPECT_EQ(s.texts[p], inColumn ? QStringLiteral("33") : QStringLiteral("100"));
        }
        // The 9 put into hidden position 14 must be back at 0 before the block is written.
        EXPECT_EQ(s.block[14], 0);
    }
}

// Columns 0, -1 and 3 lie outside the two level columns; the outcome is Nothing, without a
// message, and the texts stay as they were.
TEST(CalibrationRewriteColumn, WithoutALevelColumnNothingHappens) {
    for (int column : {0, -1, 3}) {
        Screen s;
        const auto outcome = rewriteLevelColumn(column, QStringLiteral("33"), s.block, s.texts);
        EXPECT_EQ(outcome.kind, Kind::Nothing);
        EXPECT_EQ(s.texts, Screen().texts);
    }
}

// A blank rewrite text lands in the cells and then fails the conversion.
TEST(CalibrationRewriteColumn, BlankTextIsAConversionError) {
    // Unlike the rewrite of one parameter, an empty text or a single space gets the conversion
    // message here and not the one about missing data.
    for (const char* text : {"", " "}) {
        Screen s;
        const auto outcome = rewriteLevelColumn(2, QString::fromLatin1(text), s.block, s.texts);
        EXPECT_EQ(outcome.kind, Kind::MessageBox);
        EXPECT_EQ(outcome.text,
                  QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
        // The cell keeps the blank, so the screen shows what failed.
        EXPECT_EQ(s.texts[7], QString::fromLatin1(text));
    }
}

// Typed texts go into the block before a full write: 21 at position 20 is taken over, and the 200
// left in hidden position 15 is cleared to 0.
TEST(CalibrationBlockWrite, PrepareTakesTheScreen) {
    Screen s;
    s.block[15] = 200;
    s.texts[20] = QStringLiteral("21");
    EXPECT_EQ(prepareBlockWrite(s.block, s.texts).kind, Kind::WriteBlock);
    EXPECT_EQ(s.block[20], 21);
    EXPECT_EQ(s.block[15], 0);
    // The second call works on the same screen, so one bad field is enough to turn a write that
    // was just accepted into an error.
    s.texts[33] = QStringLiteral("q");
    const auto bad = prepareBlockWrite(s.block, s.texts);
    EXPECT_EQ(bad.kind, Kind::MessageBox);
    EXPECT_EQ(bad.text, QStringLiteral("'q' is not a valid integer value"));
}
