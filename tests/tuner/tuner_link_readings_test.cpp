// The read-back texts and the timer that schedules the read-back.

#include "tuner/link/readback_timer.h"
#include "tuner/link/station_readings.h"

#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace tuner;

// Full scale is 255 for 5 V: the text shows value * 5 / 255 rounded to two decimals, so 128 gives
// 2.5098 and reads 2,51, and 1 gives 0.0196 and reads 0,02. The two trailing spaces belong to the
// text.
TEST(TunerReadings, DacValueTextUsesTheComma) {
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "0=0,00В  "}, {128, "128=2,51В  "}, {255, "255=5,00В  "}, {51, "51=1,00В  "}, {1, "1=0,02В  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dacValueText(static_cast<std::uint8_t>(c.value)), QString::fromUtf8(c.text)) << c.value;
}

TEST(TunerReadings, DacLinesArePaddedColumnByColumn) {
    // R0 P1, R1 TUN, R2 CORF, R3 POW, R4 MOD2, R5 MOD1, R6 AF1, R7 VC
    const DacValues values = {0, 255, 1, 128, 7, 200, 9, 10};
    const QStringList lines = dacReadbackLines(values);
    ASSERT_EQ(lines.size(), 3);
    // Values are picked by register, not in array order: MOD1 is index 5 and TUN index 1. Each
    // column is filled to its widest entry, so "P1=0=0,00В" gets five spaces to reach the 15
    // characters of "POW=128=2,51В  ". The last line keeps its plain two spaces.
    EXPECT_EQ(lines[0], QString::fromUtf8("P1=0=0,00В     MOD1=200=3,92В  TUN=255=5,00В  "));
    EXPECT_EQ(lines[1], QString::fromUtf8("POW=128=2,51В  MOD2=7=0,14В    CORF=1=0,02В   "));
    EXPECT_EQ(lines[2], QString::fromUtf8("VC=10=0,20В  AF1=9=0,18В  "));
    EXPECT_EQ(lines[0].size(), lines[1].size());
}

TEST(TunerReadings, ReflForwText) {
    EXPECT_EQ(reflForwText({12, 200}), QStringLiteral("REFL= 12     FORW= 200"));
    EXPECT_EQ(reflForwText({0, 0}), QStringLiteral("REFL= 0     FORW= 0"));
}

TEST(TunerReadbackTimer, PhasesAfterACommandAndAfterConnect) {
    int readbacks = 0;
    // The ticks are called by hand, so no event loop runs and the 800 and 700 ms intervals are
    // checked without waiting for them.
    ReadbackTimer timer([&] { ++readbacks; });
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.phase(), ReadbackTimer::Idle);
    timer.tick();  // phase 0: nothing
    EXPECT_EQ(readbacks, 0);

    timer.startAfterCommand();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.timer().interval(), 800);
    timer.tick();
    EXPECT_EQ(timer.phase(), ReadbackTimer::ReadbackDue);
    EXPECT_EQ(timer.timer().interval(), 700);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(readbacks, 0);
    timer.tick();
    EXPECT_EQ(readbacks, 1);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.timer().interval(), 800);
    EXPECT_EQ(timer.phase(), ReadbackTimer::ReadbackDue) << "stays 3 after the read-back";

    // Started in phase 3 (after connect, "ЦАП", "Переписать ряд"): one tick.
    timer.start();
    timer.tick();
    EXPECT_EQ(readbacks, 2);

    // A command puts the timer back from the read-back phase to the waiting phase; cancelling
    // there must make no read-back and leave 800 ms set.
    timer.startAfterCommand();
    timer.cancel();
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.timer().interval(), 800);
}
