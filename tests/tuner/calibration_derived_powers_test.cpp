// The four power settings that follow their partner.

#include "tuner/calibration/derived_powers.h"

#include <gtest/gtest.h>

using namespace tuner;

// The dependent setting gets a fixed offset from its partner, computed from the partner's text.
// The text shows the full result, with no clamping at 0 or 255, while the block stores its low
// byte: 20 - 34 shows "-14" and stores 256 - 14 = 242, and 250 + 19 shows "269" and stores 13.
TEST(CalibrationDerivedPowers, RulesTable) {
    struct Case {
        int changed;
        const char* text;
        int dependent;
        const char* shown;
        std::uint8_t stored;
    } cases[] = {
        {31, "20", 29, "-14", 242},                                // POW_40 -> POW_25, 34 less
        {31, "200", 29, "166", 166}, {25, "10", 27, "29", 29},     // POW_5 -> POW_10, 19 more
        {25, "250", 27, "269", 13},  {26, "240", 28, "256", 0},    // P1_5 -> P1_10, 16 more
        {26, "0", 28, "16", 16},     {32, "244", 30, "203", 203},  // P1_40 -> P1_25, 41 less
        {32, "0", 30, "-41", 215},
    };
    for (const auto& c : cases) {
        ParameterBlock block;
        ParameterTexts texts;
        ShowParameters(block, texts);
        texts[c.changed] = QString::fromLatin1(c.text);
        UpdateDerivedPowers(c.changed, block, texts);
        EXPECT_EQ(texts[c.dependent], QString::fromLatin1(c.shown)) << c.changed << " " << c.text;
        EXPECT_EQ(block[c.dependent], c.stored) << c.changed << " " << c.text;
        // The new value of the changed position exists as text alone at this stage, so its byte
        // must still be the 0 of a fresh block.
        EXPECT_EQ(block[c.changed], 0) << "the changed value itself is not touched";
    }
}

TEST(CalibrationDerivedPowers, OtherPositionsChangeNothing) {
    // Positions 27 to 30 are the dependents themselves, so editing one must neither feed back to
    // its partner nor start a chain.
    for (int changed : {0, 1, 18, 27, 28, 29, 30, 33, 34}) {
        ParameterBlock block;
        ParameterTexts texts;
        ShowParameters(block, texts);
        // Positions count from 1, so 0 has no text to set and is passed as a position that matches
        // no rule.
        if (changed > 0) texts[changed] = QStringLiteral("100");
        const ParameterTexts before = texts;
        UpdateDerivedPowers(changed, block, texts);
        EXPECT_EQ(texts, before) << changed;
        EXPECT_EQ(block, ParameterBlock{}) << changed;
    }
}
