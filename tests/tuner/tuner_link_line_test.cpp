// The tuning link on a real bench: late bytes of an earlier command never
// count as replies, and a line that is gone ends a sequence at its first
// failure.

#include "link_fixture.h"

#include "tuner/calibration/calibration_transfers.h"
#include "tuner/link/link_commands.h"

#include <QTest>
#include <QThread>
#include <functional>

using namespace tuner;
using namespace tuner_test;

namespace {

// Puts the link through late answers, a silent station and a lost line, mostly by running one
// table of sequences under each fault. The state built here gives its fields different values, so
// a byte taken from the wrong answer can be told from the right one. A helper leaves four stale
// date bytes in the input buffer, and the next command must not accept them. Every test probes
// first and sets the fault afterwards, so that the link is known to work before it is disturbed. A
// missing reply may let a sequence go on, depending on its stop rule; a lost line must end it
// whatever the rule.
vstation::TunerState distinctState() {
    vstation::TunerState state = vstation::defaultTunerState();
    for (int i = 0; i < 34; ++i)
        state.block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(100 + i);
    state.modelIndex = 2;
    state.serialNumber = {0x31, 0x32, 0x33};
    // These are the bytes that arrive late. None of the other fields set here holds 201 to 204, so
    // one of them in a result is a stale byte.
    state.processorDate = {201, 202, 203, 204};
    state.dac = {11, 12, 13, 14, 15, 16, 17, 18};
    state.refl = 21;
    state.forw = 22;
    return state;
}

// The processor date answered too late: its four bytes come in after the
// tool gave up and wait in the input buffer.
void leaveLateBytesBehind(LinkBench& bench) {
    // The link gives up on a byte after about 250 ms, so an answer delayed by 300 ms always misses
    // its own wait.
    bench.station->setFaults({.lateMs = 300});
    // Counted before the command runs, so that the wait below measures only the date bytes.
    const std::size_t sentBefore = bench.station->sent().size();
    // A fatal assertion leaves only this helper, not the calling test, which then carries on with
    // the failure recorded.
    ASSERT_FALSE(bench.link.run(processorDateSequence(), {}, TunerLink::neverStop).completed);
    bench.station->setFaults({});
    // sent() counts what the station has put on the line, not what the link has read. The bytes
    // have to be out before the next command starts, or there would be nothing stale to drop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bench.station->sent().size() >= sentBefore + 4; }, 60000))
        << "the four date bytes never went out";
}

QByteArray asBytes(std::span<const std::uint8_t> values) {
    return QByteArray(reinterpret_cast<const char*>(values.data()), static_cast<qsizetype>(values.size()));
}

// Gives the replies expected from a block write: the echoed header followed by the echoed data.
std::vector<std::uint8_t> concat(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    std::vector<std::uint8_t> out(a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

const std::array<std::uint8_t, 8> kHeader = {66, 77, 67, 75, 87, 82, 73, 84};

// One row of the shared table. The sequence is held as a function, so plain factories and the
// block write with its bound header fit the same field, and each run builds a new sequence.
struct SequenceCase {
    const char* name;
    std::function<LinkSequence()> sequence;
    std::vector<std::uint8_t> arguments;
    // What the result must hold when every reply is the station's answer to it.
    std::function<void(const TunerLink::Result&, const vstation::TunerState&)> check;
};

std::vector<SequenceCase> sequenceCases() {
    std::vector<std::uint8_t> block(34);
    // Bytes 40 to 73, apart from the 100 to 133 in the station's own block, so an echo of this
    // data cannot be mistaken for stored data.
    for (int i = 0; i < 34; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(40 + i);
    return {
        {"SendParameter",
         sendParameterSequence,
         {66, 123},
         [](auto& r, auto&) {
             EXPECT_EQ(r.replies, bytes({55, 0, 66, 123}));
         }},
        {"model select",
         modelSelectSequence,
         {3},
         [](auto& r, auto&) {
             EXPECT_EQ(r.replies, bytes({65, 0, 97, 3}));
         }},
        {"model query",
         modelQuerySequence,
         {},
         [](auto& r, auto& s) {
             // The first three replies are echoes; the last is the station's own value, 2 in the
             // distinct state.
             EXPECT_EQ(r.replies, bytes({170, 20, 97, s.modelIndex}));
         }},
        {"REFL/FORW",
         reflForwSequence,
         {},
         [](auto& r, auto& s) {
             EXPECT_EQ(r.replies, bytes({170, 50, s.refl, 170, 50, s.forw}));
         }},
        {"DAC read-back",
         dacReadbackSequence,
         {},
         [](auto& r, auto& s) { EXPECT_EQ(r.received, asBytes(s.dac)); }},
        {"read all", readAllSequence, {}, [](auto& r, auto& s) { EXPECT_EQ(r.received, asBytes(s.block)); }},
        {"serial byte",
         serialByteSequence,
         {2},
         [](auto& r, auto& s) {
             // The argument counts from one: 2 asks for serialNumber[1], which is 0x32 in the
             // distinct state.
             EXPECT_EQ(r.replies, bytes({80, 0, s.serialNumber[1]}));
         }},
        {"processor date",
         processorDateSequence,
         {},
         [](auto& r, auto& s) { EXPECT_EQ(r.received, asBytes(s.processorDate)); }},
        {"block write", [] { return blockWriteSequence(kHeader, 34); }, block,
         [block](auto& r, auto&) { EXPECT_EQ(r.replies, concat(kHeader, block)); }},
    };
}

}  // namespace

TEST(TunerLinkLine, LateBytesOfAnEarlierCommandAreNoReplyToTheNext) {
    for (const SequenceCase& c : sequenceCases()) {
        SCOPED_TRACE(c.name);
        LinkBench bench;
        ASSERT_TRUE(bench.station.ok());
        tunerSide(bench.station).setState(distinctState());
        ASSERT_TRUE(bench.open());
        ASSERT_TRUE(bench.link.probe());
        leaveLateBytesBehind(bench);
        // The strict stop rule makes one missing reply end the run, so completion shows that each
        // reply came as well as that none was stale.
        const auto result = bench.link.run(c.sequence(), c.arguments, TunerLink::stopAtFirstMissing);
        EXPECT_TRUE(result.completed);
        EXPECT_EQ(bench.lostReplies, 0);
        c.check(result, tunerSide(bench.station).state());
    }
}

// The byte each reply step answers (the station echoes what it takes).
std::vector<std::uint8_t> answeredBytes(const LinkSequence& sequence,
                                        std::span<const std::uint8_t> arguments) {
    // Replays the steps without a line: last holds the byte most recently sent, and each reply
    // step records it. For SendParameter with {66, 123} this gives 55, 0, 66, 123.
    std::vector<std::uint8_t> answered;
    std::uint8_t last = 0;
    for (const LinkStep& step : sequence) {
        if (step.kind == LinkStep::Kind::Send) last = static_cast<std::uint8_t>(step.value);
        // For this kind the step's value is an index into the arguments, not a byte to send, so
        // the arguments must be long enough for the sequence.
        if (step.kind == LinkStep::Kind::SendArgument) last = arguments[static_cast<std::size_t>(step.value)];
        if (step.kind == LinkStep::Kind::Reply) answered.push_back(last);
    }
    return answered;
}

TEST(TunerLinkLine, LateReplyInsideASequenceIsNoReplyToItsNextByte) {
    const std::vector<std::uint8_t> block(34, 9);
    const struct {
        const char* name;
        LinkSequence sequence;
        std::vector<std::uint8_t> arguments;
        // The rule belongs to the case, because whether to go on after a missing reply depends on
        // the operation. The block write uses the real rule for rewriting a column.
        TunerLink::StopRule stop;
    } cases[] = {
        {"SendParameter", sendParameterSequence(), {66, 123}, TunerLink::neverStop},
        {"model select", modelSelectSequence(), {3}, TunerLink::neverStop},
        {"Переписать ряд", blockWriteSequence(kHeader, 34), block,
         [](int i) { return blockWriteStopsOnMissing(BlockWriteKind::RewriteColumn, i); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkBench bench;
        ASSERT_TRUE(bench.station.ok());
        ASSERT_TRUE(bench.open());
        ASSERT_TRUE(bench.link.probe());
        bench.station->setFaults({.lateMs = 300});  // every answer 50 ms after the tool gave up on it
        const auto result = bench.link.run(c.sequence, c.arguments, c.stop);
        const auto answered = answeredBytes(c.sequence, c.arguments);
        ASSERT_FALSE(result.replies.empty());
        for (std::size_t i = 0; i < result.replies.size(); ++i) {
            // Only accepted replies can be wrong. In SendParameter the echo of 55 arrives at 300
            // ms, while the link is already waiting on the next byte, 0. If it were accepted,
            // replies[1] would be 55 where answered[1] is 0.
            if (!result.replied[i]) continue;
            EXPECT_EQ(result.replies[i], answered[i]) << "reply " << i << " is another byte's";
        }
        // No answer is in time, so every entry must count as missing, including those during whose
        // wait an older echo came in.
        EXPECT_EQ(result.missingReplies, static_cast<int>(result.replies.size()))
            << "each answer came too late";
        EXPECT_EQ(bench.lostReplies, result.missingReplies);
    }
}

TEST(TunerLinkLine, LateBytesAreDroppedBeforeTheProbeAndAControlCommand) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    tunerSide(bench.station).setState(distinctState());
    ASSERT_TRUE(bench.open());
    ASSERT_TRUE(bench.link.probe());
    leaveLateBytesBehind(bench);
    // With the station silent, any byte the probe could accept must be an old one.
    bench.station->setFaults({.silent = true});
    EXPECT_FALSE(bench.link.probe()) << "a late date byte is no answer to the probe";
    bench.station->setFaults({});
    // The probe has already dealt with the first batch, so the control command needs stale bytes
    // of its own.
    leaveLateBytesBehind(bench);
    EXPECT_TRUE(bench.link.sendControl(ControlCommand::Masker));
    bench.station->setFaults({.silent = true});
    // Silencing the station first means that a byte read here could only have been in the buffer
    // already.
    EXPECT_FALSE(bench.link.waitByte(100).has_value()) << "nothing left from before the command";
}

TEST(TunerLinkLine, GoneLineEndsEverySequenceAtItsFirstFailure) {
    for (const SequenceCase& c : sequenceCases()) {
        SCOPED_TRACE(c.name);
        LinkBench bench;
        ASSERT_TRUE(bench.station.ok());
        ASSERT_TRUE(bench.open());
        ASSERT_TRUE(bench.link.probe());
        int lineLostCalls = 0;
        bench.link.setLineLostHandler([&] { ++lineLostCalls; });
        bench.station->stop();  // the station is switched off or the cable pulled
        QElapsedTimer t;
        t.start();
        // The rule that never stops leaves the lost line as the only thing that can end the
        // sequence early.
        const auto result = bench.link.run(c.sequence(), c.arguments, TunerLink::neverStop);
        // Waiting out all 42 replies of the block write at about 250 ms each would take over ten
        // seconds; one time-out fits within this limit.
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_FALSE(result.completed);
        EXPECT_TRUE(result.lineLost);
        EXPECT_TRUE(bench.link.lineLost());
        // The loss may show on a write, before any reply is awaited, or during the first wait, so
        // both none and one are accepted.
        EXPECT_LE(bench.lostReplies, 1) << "one message, not one a step";
        EXPECT_LE(result.replies.size(), 1u);
        // The handler fires once for the whole sequence, not once for each step left over.
        EXPECT_EQ(lineLostCalls, 1);
    }
}

TEST(TunerLinkLine, LineDroppedInTheMiddleOfABlockWrite) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    ASSERT_TRUE(bench.link.probe());
    // Ten bytes are the eight of the header and two of data, so the line drops on the third data
    // byte, with 31 more still to send.
    bench.station->setFaults({.dropAfter = 10});
    std::vector<std::uint8_t> block(34, 7);
    const auto result = bench.link.run(blockWriteSequence(kHeader, 34), block, TunerLink::neverStop);
    EXPECT_FALSE(result.completed);
    EXPECT_TRUE(result.lineLost);
    EXPECT_EQ(bench.lostReplies, 1);
    EXPECT_EQ(result.replies.size(), 11u) << "ten answered, the eleventh lost with the line";
    // The station counts a write only when the whole block has arrived.
    EXPECT_EQ(tunerSide(bench.station).completedBlockWrites(), 0);
}

TEST(TunerLinkLine, SilentStationIsNoGoneLine) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    ASSERT_TRUE(bench.link.probe());
    bench.station->setFaults({.silent = true});
    const std::array<std::uint8_t, 2> arguments = {66, 1};
    const auto result = bench.link.run(sendParameterSequence(), arguments, TunerLink::neverStop);
    EXPECT_FALSE(result.lineLost);
    EXPECT_FALSE(bench.link.lineLost());
    // All four replies time out and are counted one by one, yet the line still counts as present
    // and the next command can be sent.
    EXPECT_EQ(bench.lostReplies, 4) << "a silent station keeps its stop rules";
    EXPECT_TRUE(bench.link.sendControl(ControlCommand::Receive));
}

TEST(TunerLinkLine, ControlCommandOnAGoneLine) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    ASSERT_TRUE(bench.link.probe());
    int lineLostCalls = 0;
    bench.link.setLineLostHandler([&] { ++lineLostCalls; });
    bench.station->stop();
    // The hang-up shows at the first write or read after it.
    bench.link.sendControl(ControlCommand::ChannelUp);
    // The first send may still seem to succeed, so its result is not checked; by the second the
    // loss must be known.
    EXPECT_FALSE(bench.link.sendControl(ControlCommand::ChannelUp));
    EXPECT_TRUE(bench.link.lineLost());
    EXPECT_GE(lineLostCalls, 1);
    bench.link.disconnect();
    // Closing the port clears the lost state, so it does not carry over once the user has
    // disconnected.
    EXPECT_FALSE(bench.link.lineLost()) << "closed by us";
}
