/*
 * Checks how numbers are read from text and written as text. Integers may be decimal or
 * hexadecimal, decimals use a comma, and text that is no number gives an empty result instead of a
 * default. Formatting and rounding are checked with values at the edges of their rules.
 */
#include "common/hex_byte.h"
#include "common/number_text.h"

#include <gtest/gtest.h>

TEST(NumberText, ParsesIntegersLikeStrToInt) {
    // Blanks may stand before the number but not after it. 2147483648 is one more than an int
    // holds and is refused, while -2147483648 just fits; it is spelled as a subtraction because
    // its digits alone are too large for an int.
    const struct { const char* text; std::optional<int> expected; } cases[] = {
        {"12", 12}, {"  7", 7}, {"-1", -1}, {"+5", 5}, {"$1F", 31}, {"0x10", 16},
        {"", std::nullopt}, {"1 ", std::nullopt}, {"1,5", std::nullopt}, {"abc", std::nullopt},
        {"2147483648", std::nullopt}, {"-2147483648", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(parseInteger(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(NumberText, ParsesDecimalsWithTheComma) {
    EXPECT_EQ(parseDecimal(QStringLiteral("140006,25")), 140006.25);
    EXPECT_EQ(parseDecimal(QStringLiteral(" 12,5 ")), 12.5);
    EXPECT_EQ(parseDecimal(QStringLiteral("150000")), 150000.0);
    EXPECT_FALSE(parseDecimal(QStringLiteral("12.5")));
    EXPECT_FALSE(parseDecimal(QStringLiteral("РЕТР_ПП")));
    EXPECT_FALSE(parseDecimal(QString()));
}

TEST(NumberText, FormatsAndRounds) {
    EXPECT_EQ(formatGeneral(140000), QStringLiteral("140000"));
    EXPECT_EQ(formatGeneral(140006.25), QStringLiteral("140006,25"));
    EXPECT_EQ(formatGeneral(140012.5), QStringLiteral("140012,5"));
    // The sum is 0.30000000000000004 in binary; fifteen significant digits round that to 0,3.
    EXPECT_EQ(formatGeneral(0.1 + 0.2), QStringLiteral("0,3"));
    // Fifteen significant digits also where the plain form has leading zeros.
    EXPECT_EQ(formatGeneral(0.00001210000029294), QStringLiteral("0,00001210000029294"));
    EXPECT_EQ(formatGeneral(-0.0000123456789012345), QStringLiteral("-0,0000123456789012345"));
    EXPECT_EQ(formatGeneral(1e-6), QStringLiteral("1E-06"));
    EXPECT_EQ(formatFixed(150012.5, 2, 6), QStringLiteral("150012,50"));
    EXPECT_EQ(formatFixed(2.5098, 2), QStringLiteral("2,51"));
    // A half goes to the even neighbour: 70.5 down to 70, 71.5 up to 72.
    EXPECT_EQ(roundHalfEven(70.5), 70);
    EXPECT_EQ(roundHalfEven(71.5), 72);
    EXPECT_EQ(roundHalfEven(198.9), 199);
    EXPECT_EQ(HexByte(171), QStringLiteral("AB"));
    EXPECT_EQ(HexByte(5), QStringLiteral("05"));
    EXPECT_EQ(invalidIntegerMessage(QStringLiteral("x")), QStringLiteral("'x' is not a valid integer value"));
}
