// The block, serial number and date exchanges against the virtual station
// over a pseudo-terminal (unpaced): what the station keeps and sends back.

#include "tuner/calibration/block_write_header.h"
#include "tuner/calibration/calibration_transfers.h"
#include "tuner/link/tuner_link.h"

#include "support/station_fixture.h"
#include "support/test_env.h"
#include "tools/virtual-station/tuner_responder.h"

#include <gtest/gtest.h>

using namespace tuner;

namespace {

// Runs f on the station's tuning side while the station holds its lock.
template <class F>
void onTunerSide(StationFixture& station, F&& f) {
    // Responders of other kinds are passed over by the cast. Without a tuner responder f is not
    // called at all, so results that f should fill keep their starting values.
    station->withResponders([&](auto& responders) {
        for (auto& r : responders)
            if (auto* t = dynamic_cast<vstation::TunerResponder*>(r.get())) f(*t);
    });
}

// The state is copied while the lock is held, so callers can compare it later without racing the
// station.
vstation::TunerState tunerState(StationFixture& station) {
    vstation::TunerState state;
    onTunerSide(station, [&](vstation::TunerResponder& t) { state = t.state(); });
    return state;
}

// The values fall from 249 to 216, so each position differs and none is zero. A zero read back can
// then be told from a sent value.
ParameterBlock sampleBlock() {
    ParameterBlock block;
    for (int p = 1; p <= kParameterCount; ++p) block[p] = static_cast<std::uint8_t>(250 - p);
    return block;
}

// Member order matters. The config folder comes first so that the station and the link start with
// it in place, and it is destroyed last, after both have gone. The lost counter rises by one for
// each reply that the link reports as missing.
struct Connected {
    ScopedConfigFolder config;
    StationFixture station;
    TunerLink link;
    int lost = 0;
    Connected() {
        station.mapToPort(2);
        link.setReplyLostHandler([this] { ++lost; });
    }
    // The checks run in order and stop at the first failure: the port is opened if the station is
    // up, and probed once it is open. Tests call this before any exchange.
    bool connect() { return station.ok() && link.OpenPort(2).ok() && link.probe(); }
    TunerLink::Result writeBlock(const BlockWriteHeader& header, const ParameterBlock& block,
                                 BlockWriteKind kind) {
        // The link asks the predicate, with the number of the missing reply, whether to give up.
        // This is how the kind of write decides what a lost reply means.
        return link.run(blockWriteSequence(header, kParameterCount), blockWriteBytes(block),
                        [kind](int reply) { return blockWriteStopsOnMissing(kind, reply); });
    }
};

}  // namespace

TEST(CalibrationStation, WrittenBlockIsReadBackWithHiddenPositionsZero) {
    Connected c;
    ASSERT_TRUE(c.connect()) << c.station.error().toStdString();
    const ParameterBlock block = sampleBlock();  // 13..17 non-zero here
    const auto written = c.writeBlock(readBlockWriteHeader(), block, BlockWriteKind::WriteAll);
    ASSERT_TRUE(written.completed);
    EXPECT_EQ(c.lost, 0);

    const auto read = c.link.run(readAllSequence(), {}, TunerLink::stopAtFirstMissing);
    ASSERT_TRUE(read.completed);
    ParameterBlock back;
    storeReadAll(std::span(reinterpret_cast<const std::uint8_t*>(read.received.constData()),
                           static_cast<std::size_t>(read.received.size())),
                 back);
    // The sample had values at 13 to 17, so the zeros expected there show that the hidden
    // positions were cleared on the way to the station.
    for (int p = 1; p <= kParameterCount; ++p) EXPECT_EQ(back[p], isHiddenPosition(p) ? 0 : block[p]) << p;
    int writes = 0;
    onTunerSide(c.station, [&](vstation::TunerResponder& t) { writes = t.completedBlockWrites(); });
    EXPECT_EQ(writes, 1);

    // The answer is a single byte, so it is taken from the last reply and not from the collected
    // bytes.
    c.link.run(modelQuerySequence(), {}, TunerLink::neverStop);
    EXPECT_EQ(c.link.LastReply(), tunerState(c.station).modelIndex);
}

// The station and the tool share the header setting; one that the station
// does not know leaves its block alone and stops the write at once.
TEST(CalibrationStation, UnknownHeaderIsNotTaken) {
    Connected c;
    ASSERT_TRUE(c.connect());
    const auto before = tunerState(c.station);
    const auto result = c.writeBlock({1, 2, 3, 4, 5, 6, 7, 8}, sampleBlock(), BlockWriteKind::WriteAll);
    EXPECT_FALSE(result.completed);
    // The first header byte already goes unanswered. A full write stops on missing reply 0, so
    // there is one recorded reply, one loss report, and no block byte is sent.
    EXPECT_EQ(result.replies.size(), 1u);
    EXPECT_EQ(c.lost, 1);
    EXPECT_EQ(tunerState(c.station), before);
}

TEST(CalibrationStation, CustomHeaderFromTheOptionsFile) {
    ScopedConfigFolder config;
    // The option has to be written before the station is constructed. Connected builds its station
    // together with the folder, too early for this, so the parts are set up by hand.
    writeOption(QStringLiteral("All"), QStringLiteral("BlockWriteHeader"), QStringLiteral("9,8,7,6,5,4,3,2"));
    StationFixture station;  // reads the setting as it starts
    ASSERT_TRUE(station.ok());
    station.mapToPort(2);
    TunerLink link;
    ASSERT_TRUE(link.OpenPort(2).ok() && link.probe());
    const BlockWriteHeader header = readBlockWriteHeader();
    EXPECT_EQ(header, (BlockWriteHeader{9, 8, 7, 6, 5, 4, 3, 2}));
    const auto result = link.run(blockWriteSequence(header, kParameterCount), blockWriteBytes(sampleBlock()),
                                 TunerLink::stopAtFirstMissing);
    EXPECT_TRUE(result.completed);
    // The station's block counts from 0 and the tool's from 1, so its element 0 is position 1,
    // here 249.
    EXPECT_EQ(tunerState(station).block[0], sampleBlock()[1]);
}

TEST(CalibrationStation, SerialNumberAndDate) {
    Connected c;
    ASSERT_TRUE(c.connect());
    // The current state is fetched, changed and put back, so that the fields not named here keep
    // their values.
    auto state = tunerState(c.station);
    state.serialNumber = {0, 0, 10};
    state.processorDate = {1, 2, 0, 7};
    onTunerSide(c.station, [&](vstation::TunerResponder& t) { t.setState(state); });
    std::array<std::uint8_t, kSerialByteCount> serial{};
    // The serial number takes three exchanges, each sending the number of the wanted byte, counted
    // from 1, and getting one byte back. The argument is passed as a view of a local variable,
    // which must live until run returns.
    for (int i = 1; i <= kSerialByteCount; ++i) {
        const auto argument = static_cast<std::uint8_t>(i);
        c.link.run(serialByteSequence(), std::span(&argument, 1), TunerLink::neverStop);
        serial[static_cast<std::size_t>(i - 1)] = c.link.LastReply();
    }
    EXPECT_EQ(serialNumberText(serial), QStringLiteral("00000A"));
    // Unlike the serial number, the date comes as four bytes from one exchange. The last two are
    // printed side by side as the year, so 0 and 7 give "0007".
    const auto date = c.link.run(processorDateSequence(), {}, TunerLink::neverStop);
    ASSERT_TRUE(date.completed);
    std::array<std::uint8_t, kDateByteCount> bytes{};
    for (int i = 0; i < kDateByteCount; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(date.received[i]);
    EXPECT_EQ(processorDateCaption(bytes), QStringLiteral("Дата: 01.02.0007"));
    EXPECT_EQ(c.lost, 0);
}
