/*
 * Checks that a frequency in kHz, its three-byte station code and the text of a table cell all
 * lead back to one another. Fixed rows pin the exact bytes for chosen profiles and directions,
 * then a sweep walks the 6.25 kHz grid of each profile in kProfiles. Receive and transmit are
 * tested apart, since one frequency has a different code in each.
 */
#include "programmer/station/frequency_code.h"
#include "common/number_text.h"

#include <gtest/gtest.h>

namespace {

struct WorkedRow {
    double kHz;
    const StationProfile* profile;
    Direction direction;
    FrequencyCode code;
};

// The transmit row can be followed by hand: 150012.5 / 6.25 = 24002 steps, and 24002 * 4 + 1 =
// 0x17709, stored under a leading nibble of 1. The first row holds 31200 steps, or 195000 kHz,
// 45000 above its channel.
const WorkedRow kWorked[] = {
    {150000.0, &kProfile144to174, Direction::Receive, {0x11, 0xE7, 0x81}},
    {150012.5, &kProfile144to174, Direction::Transmit, {0x11, 0x77, 0x09}},
    {40000.0, &kProfile30to60, Direction::Receive, {0x11, 0xFB, 0x01}},
    {450000.0, &kProfile400to486, Direction::Receive, {0x13, 0xF4, 0x81}},
};

TEST(FrequencyCode, WorkedExamplesEncodeAndDecodeExactly) {
    for (const WorkedRow& row : kWorked) {
        SCOPED_TRACE(row.kHz);
        const StationProfile& p = *row.profile;
        EXPECT_EQ(encodeFrequency(row.kHz, row.direction, p), row.code);
        // Multiples of 6.25 are exact in binary, so the doubles are compared without a tolerance.
        EXPECT_EQ(decodeFrequency(row.code, row.direction, p), row.kHz);
    }
}

TEST(FrequencyCode, CellTextsAfterARead) {
    const StationProfile& p = kProfile144to174;
    EXPECT_EQ(frequencyCellText({0x11, 0x77, 0x09}, Direction::Transmit, p), QStringLiteral("150012,50"));
    EXPECT_EQ(frequencyCellText({0, 0, 0}, Direction::Receive, p), QStringLiteral("РЕТР_ПП"));
    EXPECT_EQ(frequencyCellText({0, 0, 0}, Direction::Transmit, p), QStringLiteral("РЕТР_ПР"));
}

TEST(FrequencyCode, ParsedValuesNearTheGridAreTruncated) {
    const StationProfile& p = kProfile144to174;
    // 140006.246 is only 0.004 kHz short of a step, yet it drops to 140000 and not to the nearest
    // step.
    EXPECT_EQ(encodeFrequency(140006.246, Direction::Receive, p),
              encodeFrequency(140000.0, Direction::Receive, p));
    EXPECT_EQ(encodeFrequency(140006.254, Direction::Receive, p),
              encodeFrequency(140006.25, Direction::Receive, p));
}

TEST(FrequencyCode, EveryGridFrequencyOfEveryProfileDecodesBack) {
    for (const StationProfile* profile : kProfiles) {
        SCOPED_TRACE(profile->caption);
        const StationProfile& p = *profile;
        const int steps = static_cast<int>((profile->upperLimit - profile->lowerLimit) / 6.25);
        for (int i = 0; i <= steps; ++i) {
            const double f = profile->lowerLimit + 6.25 * i;
            for (Direction d : {Direction::Receive, Direction::Transmit}) {
                const FrequencyCode code = encodeFrequency(f, d, p);
                ASSERT_EQ(code[0] >> 4, 1) << f;
                ASSERT_EQ(decodeFrequency(code, d, p), f) << f;
                // The cell a read writes passes the check's parsing back into the same code.
                const auto cell = parseDecimal(frequencyCellText(code, d, p));
                ASSERT_TRUE(cell.has_value()) << f;
                ASSERT_EQ(encodeFrequency(*cell, d, p), code) << f;
            }
        }
    }
}

}  // namespace
