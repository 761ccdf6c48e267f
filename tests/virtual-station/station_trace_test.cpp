// The hex trace of the serial traffic, switched on by the options file.

#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/serial_link.h"
#include "common/serial_trace.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(SerialTrace, TracesBytesWithTimeStampsOnlyWhenSwitchedOn) {
    testApplication();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        ScopedConfigFolder config;
        // The off case writes 0 explicitly, so it tests the switched-off value and not a missing
        // key. The option is in place before the link is made.
        if (on) writeOption(QStringLiteral("All"), QStringLiteral("Trace"), QStringLiteral("1"));
        else writeOption(QStringLiteral("All"), QStringLiteral("Trace"), QStringLiteral("0"));
        StationFixture station;
        ASSERT_TRUE(station.ok());
        auto link = makeSerialLink();
        ASSERT_TRUE(link->open(station.link(), SerialSettings{}));
        // 175 is AF in hex. The station answers with the same byte, so the trace shows it once as
        // TX and once as RX.
        link->sendByte(175);
        EXPECT_EQ(link->waitByte(500), std::optional<std::uint8_t>(175));
        // A wait that runs out leaves a trace line of its own, with its timeout.
        EXPECT_FALSE(link->waitByte(20));
        link->close();

        QFile trace(traceFilePath());
        EXPECT_EQ(trace.exists(), on);
        if (!on) continue;
        ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(trace.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One line each for the open, the sent byte, the received byte, the timeout and the close.
        // Fatal, because the lines are indexed below.
        ASSERT_EQ(lines.size(), 5) << lines.join('|').toStdString();
        // Date and time to the millisecond, then a second number with three decimals.
        const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} +\\d+\\.\\d{3} "));
        for (const QString& line : lines) EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("OPEN ") + station.link()));
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("TX AF")));
        EXPECT_TRUE(lines[2].endsWith(QStringLiteral("RX AF")));
        EXPECT_TRUE(lines[3].contains(QStringLiteral("RX none within 20 ms")));
        EXPECT_TRUE(lines[4].endsWith(QStringLiteral("CLOSE")));
    }
}
