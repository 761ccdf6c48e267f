// The programmer's exchanges on the line, each against every way a line goes
// wrong, in this process on the fake line: the write (20, the general bytes,
// the records, every byte acknowledged), the read (30 and one stream, the
// general block checked as soon as its count is in) and the presence probe
// (175, any answer, 5). Every exchange ends in a state the table names, with
// the line closed behind it.

#include "programmer/transfer_plans.h"
#include "support/fake_serial_link.h"

#include "programmer/fleet/fleet_presence.h"
#include "programmer/link/link_transfer.h"
#include "programmer/link/port_search.h"
#include "tools/virtual-station/programmer_responder.h"

#include <gtest/gtest.h>
#include <QThread>

// The exchanges' rests (the settling second of a probe, the pause before the
// records) are real sleeps; the fake line has no wall clock, so here they
// take no time.
void QThread::msleep(unsigned long) {}

using namespace transfer_test;

namespace {

enum class Exchange { Write, Read, Probe };

const char* exchangeName(Exchange e) {
    switch (e) {
        case Exchange::Write:
            return "write";
        case Exchange::Read:
            return "read";
        case Exchange::Probe:
            return "probe";
    }
    return "?";
}

// How the station behind a scripted line differs from a sound one.
enum class Station { Sound, CountZero, DropsAfter10Bytes };

struct LineCase {
    Exchange exchange;
    FakeLineMode mode;
    Station station;
    TransferEnd end;        // write and read
    bool answered;          // probe
    int bytesSent;          // -1: the whole write
    int bytesReceived;      // read: general and record bytes taken; -1: the whole read
    const char* indicator;  // the last one shown; "": none
    bool lineMessage;       // the result carries the line's own error
};

constexpr int kChannels = 5;
constexpr int kWholeWrite = 1 + kWriteGeneralSize + kRecordSize * kChannels;

std::string caseName(const LineCase& c) {
    static const char* const kStation[] = {"", "_count_zero", "_drops"};
    return std::string(exchangeName(c.exchange)) + "_" + fakeLineModeName(c.mode) +
           kStation[static_cast<int>(c.station)];
}

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << caseName(c);
}

class LineExchange : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineExchange, EndsInTheStateOfTheTable) {
    const LineCase& c = GetParam();
    const ProgrammerState plan = checkedPlan(kChannels);
    vstation::ProgrammerResponder station;
    if (c.station == Station::CountZero) station.setBadImageCount(0);
    {
        // The station holds the plan, as after a write.
        vstation::ProgrammerResponder writer;
        for (const std::uint8_t b : writeStream(plan.image)) writer.onByte(b);
        station.setMemory(writer.memory());
    }
    FakeSerialLink line(c.mode, responderPeer(station));
    if (c.station == Station::DropsAfter10Bytes) line.breakAfterSent(10);

    QStringList indicators;
    TransferEvents events;
    events.indicator = [&](const QString& t) { indicators << t; };
    const QString device = QStringLiteral("/dev/ttyFAKE0");

    switch (c.exchange) {
        case Exchange::Write: {
            const WriteResult r = writeImage(line, device, plan.image, events);
            EXPECT_EQ(r.end, c.end) << r.message.toStdString();
            EXPECT_EQ(r.bytesSent, c.bytesSent < 0 ? kWholeWrite : c.bytesSent);
            // One acknowledgement a byte: the write stops at the first one missed.
            EXPECT_EQ(r.bytesAcknowledged,
                      r.end == TransferEnd::Done ? r.bytesSent : std::max(0, r.bytesSent - 1));
            const std::vector<std::uint8_t> stream = writeStream(plan.image);
            EXPECT_EQ(line.sent(),
                      std::vector<std::uint8_t>(stream.begin(), stream.begin() + line.sent().size()));
            if (c.mode == FakeLineMode::Scripted && c.end == TransferEnd::Done) {
                EXPECT_EQ(station.completedWrites(), 1);
            }
            EXPECT_EQ(r.message.isEmpty(), !c.lineMessage) << r.message.toStdString();
            if (c.lineMessage) {
                EXPECT_EQ(r.message, line.error());
            }
            break;
        }
        case Exchange::Read: {
            const ReadResult r = readImage(line, device, events);
            EXPECT_EQ(r.end, c.end) << r.message.toStdString();
            EXPECT_EQ(line.sent().size(), static_cast<std::size_t>(c.bytesSent));
            if (!line.sent().empty()) {
            EXPECT_EQ(line.sent().front(), kReadCommand);
        }
            const std::size_t received = static_cast<std::size_t>(r.received);
            const std::size_t whole = readStream(plan.image).size();
            EXPECT_EQ(received, c.bytesReceived < 0 ? whole : static_cast<std::size_t>(c.bytesReceived));
            EXPECT_EQ(r.complete, c.end == TransferEnd::Done);
            if (r.complete) {
                EXPECT_EQ(readStream(r.image), vstation::readStream(station.memory()));
                ProgrammerState state;
                EXPECT_TRUE(applyReadResult(r, state).complete);
                EXPECT_EQ(state.table.rows.size(), plan.table.rows.size());
            } else {
                ProgrammerState state;
                EXPECT_FALSE(applyReadResult(r, state).changed);
            }
            if (c.end == TransferEnd::Refused) {
                EXPECT_FALSE(r.message.isEmpty());
            } else {
                EXPECT_EQ(r.message.isEmpty(), !c.lineMessage) << r.message.toStdString();
            }
            break;
        }
        case Exchange::Probe: {
            {
                PresenceProbe probe(device, line);
                EXPECT_EQ(probe.answers(nullptr), c.answered);
            }
            if (line.opens() > 0) {
                const std::vector<std::uint8_t> probe = {kSearchProbe, kSearchClose};
                EXPECT_EQ(line.sent(), probe);
            }
            break;
        }
    }
    if (c.exchange != Exchange::Probe) {
        EXPECT_EQ(indicators.isEmpty() ? QString() : indicators.back(), QString::fromUtf8(c.indicator))
            << indicators.join(u' ').toStdString();
    }
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(line.closes(), line.opens());
    EXPECT_EQ(line.device(), device);
}

using M = FakeLineMode;
using E = TransferEnd;
constexpr int kAll = -1;
// The early general-block check: serial number, the five bytes up to the
// special channel, IdNumber, then the count is judged.
constexpr int kEarlyCheck = readpos::Tones;
constexpr int kShortGarbage = 7;

const LineCase kCases[] = {
    // exchange, line, station, end, answered, sent, received, indicator, line's message
    {Exchange::Write, M::Scripted, Station::Sound, E::Done, false, kAll, 0, kIndicatorIdle, false},
    {Exchange::Write, M::Silent, Station::Sound, E::TimedOut, false, 1, 0, kIndicatorIdle, false},
    {Exchange::Write, M::Error, Station::Sound, E::NotOpened, false, 0, 0, "", true},
    // Any byte acknowledges: a babbling line takes a whole write.
    {Exchange::Write, M::Garbage, Station::Sound, E::Done, false, kAll, 0, kIndicatorIdle, false},
    {Exchange::Write, M::ShortGarbage, Station::Sound, E::TimedOut, false, kShortGarbage + 1, 0,
     kIndicatorTimeOut, false},
    {Exchange::Write, M::Late, Station::Sound, E::TimedOut, false, 1, 0, kIndicatorIdle, false},
    {Exchange::Write, M::Scripted, Station::DropsAfter10Bytes, E::TimedOut, false, 10, 0, kIndicatorTimeOut,
     true},

    {Exchange::Read, M::Scripted, Station::Sound, E::Done, false, 1, kAll, kIndicatorIdle, false},
    {Exchange::Read, M::Scripted, Station::CountZero, E::Refused, false, 1, kEarlyCheck, kIndicatorIdle,
     false},
    {Exchange::Read, M::Silent, Station::Sound, E::TimedOut, false, 1, 0, kIndicatorTimeOut, false},
    {Exchange::Read, M::Error, Station::Sound, E::NotOpened, false, 0, 0, kIndicatorReading, true},
    {Exchange::Read, M::Garbage, Station::Sound, E::Refused, false, 1, kEarlyCheck, kIndicatorIdle, false},
    {Exchange::Read, M::ShortGarbage, Station::Sound, E::TimedOut, false, 1, kShortGarbage, kIndicatorTimeOut,
     false},
    {Exchange::Read, M::Late, Station::Sound, E::TimedOut, false, 1, 0, kIndicatorTimeOut, false},

    {Exchange::Probe, M::Scripted, Station::Sound, E::Done, true, 2, 0, "", false},
    {Exchange::Probe, M::Silent, Station::Sound, E::Done, false, 2, 0, "", false},
    {Exchange::Probe, M::Error, Station::Sound, E::Done, false, 0, 0, "", false},
    {Exchange::Probe, M::Garbage, Station::Sound, E::Done, true, 2, 0, "", false},
    {Exchange::Probe, M::ShortGarbage, Station::Sound, E::Done, true, 2, 0, "", false},
    {Exchange::Probe, M::Late, Station::Sound, E::Done, false, 2, 0, "", false},
};

INSTANTIATE_TEST_SUITE_P(Lines, LineExchange, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
