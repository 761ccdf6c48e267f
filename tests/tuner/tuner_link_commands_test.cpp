// The tuning link against the virtual station over a pseudo-terminal.

#include "link_fixture.h"

#include "tuner/link/station_readings.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QThread>

using namespace tuner;
using namespace tuner_test;

// Runs the link's commands against a simulated station and compares three things: the bytes the
// station received, the replies the link collected, and the number of lost replies the bench
// counted. Each test builds its own LinkBench, checks that the station started, and opens the port
// before sending. Faults set on the station make it silent or stop it answering, which drives the
// time-out paths. Where a test looks at the bytes of one command alone, the station's log is
// cleared first, because it also keeps what earlier commands sent.
TEST(TunerLinkConnect, ProbeWithAndWithoutStation) {
    for (bool silent : {false, true}) {
        LinkBench bench;
        ASSERT_TRUE(bench.station.ok()) << bench.station.error().toStdString();
        bench.station->setFaults({.silent = silent});
        ASSERT_TRUE(bench.open());
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(bench.link.probe(), !silent);
        if (silent) {
            // The probe waits about 350 ms before it gives up.
            EXPECT_GE(t.elapsed(), 300);
            EXPECT_LT(t.elapsed(), 2000);
        }
        // The same single byte goes out in both passes; only the answer differs.
        EXPECT_EQ(bench.received(1), bytes({250}));
        EXPECT_TRUE(bench.link.isOpen()) << "a failed probe leaves the port open";
        EXPECT_EQ(bench.lostReplies, 0) << "the probe has no message box";
    }
}

TEST(TunerLinkConnect, PortThatCannotOpenSaysWhy) {
    ScopedConfigFolder config;
    // The port option has to be written before SetUpPort() and OpenPort(), so that the link meets
    // a device path that does not exist.
    writeOption(QStringLiteral("Ports"), QStringLiteral("COM1"), missingDevicePath());
    TunerLink link;
    link.SetUpPort();
    const auto opened = link.OpenPort(1);
    EXPECT_FALSE(opened.ok());
    EXPECT_FALSE(opened.error().isEmpty());
    EXPECT_FALSE(link.isOpen());
}

TEST(TunerLinkCommands, EachControlCommandSendsItsByteAndWaitsForNothing) {
    const struct {
        ControlCommand command;
        int byte;
    } cases[] = {
        {ControlCommand::ChannelUp, 90},     {ControlCommand::ChannelDown, 95},
        {ControlCommand::Receive, 50},       {ControlCommand::Squelch, 100},
        {ControlCommand::VolumeUp, 105},     {ControlCommand::VolumeDown, 110},
        {ControlCommand::MinimumPower, 115}, {ControlCommand::MaximumPower, 120},
        {ControlCommand::Masker, 180},
    };
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    for (const auto& c : cases) {
        // Without this the first logged byte would still be that of the previous command.
        bench.station->clearLog();
        bench.link.sendControl(c.command);
        EXPECT_EQ(bench.received(1), bytes({c.byte})) << c.byte;
    }
    EXPECT_EQ(bench.lostReplies, 0);
    // Ties the table to the real list: a command added there without a row here changes the count
    // and fails the test.
    EXPECT_EQ(controlCommands().size(), std::size(cases));
}

TEST(TunerLinkCommands, ReflForwWithAllRepliesAndWithTheFirstMissing) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    auto state = vstation::defaultTunerState();
    state.refl = 7;
    state.forw = 231;
    tunerSide(bench.station).setState(state);

    const auto values = readReflForw(bench.link);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->refl, 7);
    EXPECT_EQ(values->forw, 231);
    EXPECT_EQ(reflForwText(*values), QStringLiteral("REFL= 7     FORW= 231"));
    // Two requests of three bytes each. The first two bytes of each are echoed; the answer to 60
    // is the REFL value and the answer to 70 is the FORW value.
    EXPECT_EQ(bench.received(6), bytes({170, 50, 60, 170, 50, 70}));
    EXPECT_EQ(bench.lostReplies, 0);

    bench.station->clearLog();
    bench.station->setFaults({.silent = true});
    EXPECT_FALSE(readReflForw(bench.link).has_value());
    EXPECT_EQ(bench.lostReplies, 1) << "the first missing reply ends it";
    // Only the first of the six bytes went out, so nothing more is sent once a reply is missing.
    EXPECT_EQ(bench.received(1), bytes({170}));
}

TEST(TunerLinkCommands, AwaitReplyKeepsTheLastByteWhenNoneComes) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    const std::array<std::uint8_t, 1> model = {3};
    auto result = bench.link.run(modelSelectSequence(), model, TunerLink::neverStop);
    EXPECT_TRUE(result.completed);
    // The last byte sent is the model argument, and its echo 3 is what LastReply() must still
    // return after the time-out below.
    EXPECT_EQ(result.replies, bytes({65, 0, 97, 3}));
    EXPECT_EQ(tunerSide(bench.station).state().modelIndex, 3);

    bench.station->setFaults({.silent = true});
    QElapsedTimer t;
    t.start();
    // Nothing is sent here, so this wait can only time out. It clears the reply flag and counts
    // one lost reply, but leaves the last byte as it was.
    EXPECT_FALSE(bench.link.AwaitReply());
    EXPECT_GE(t.elapsed(), 200);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(bench.link.replyFlag());
    EXPECT_EQ(bench.link.LastReply(), 3);
    EXPECT_EQ(bench.lostReplies, 1);

    // A sequence that goes on past missing replies reports every one.
    result = bench.link.run(modelSelectSequence(), model, TunerLink::neverStop);
    // "Completed" means that the sequence ran to its end, not that it was answered: all four
    // replies are missing here. With the one from AwaitReply() that makes five lost replies.
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.missingReplies, 4);
    EXPECT_EQ(bench.lostReplies, 5);
}

TEST(TunerLinkCommands, DacReadbackAndItsTimeOut) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    auto state = vstation::defaultTunerState();
    state.dac = {0, 1, 2, 3, 128, 5, 6, 255};
    tunerSide(bench.station).setState(state);
    const auto values = DacReadback(bench.link);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(*values, (DacValues{0, 1, 2, 3, 128, 5, 6, 255}));

    // A station that has stopped answering.
    bench.station->clearLog();
    bench.station->setFaults({.stopAfter = 0});
    EXPECT_FALSE(DacReadback(bench.link).has_value());
    // A read-back that times out is told by its empty result alone and is not counted as a lost
    // reply.
    EXPECT_EQ(bench.lostReplies, 0);
}

TEST(TunerLinkCommands, ReadAllAndBlockWriteRoundTrip) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    std::array<std::uint8_t, 34> block{};
    // Bytes 200 to 233, all different, so a shifted or swapped byte would show in the read-back.
    for (int i = 0; i < 34; ++i) block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(200 + i);
    const std::array<std::uint8_t, 8> header = {66, 77, 67, 75, 87, 82, 73, 84};
    const auto written = bench.link.run(blockWriteSequence(header, 34), block, TunerLink::stopAtFirstMissing);
    EXPECT_TRUE(written.completed);
    // Eight header bytes and 34 data bytes, each with its own reply.
    EXPECT_EQ(written.replies.size(), 42u);
    EXPECT_EQ(tunerSide(bench.station).completedBlockWrites(), 1);

    const auto read = bench.link.run(readAllSequence(), {}, TunerLink::neverStop);
    ASSERT_TRUE(read.completed);
    // Block data arrives in received, while the answers to single bytes are kept in replies.
    EXPECT_EQ(read.received, QByteArray(reinterpret_cast<const char*>(block.data()), 34));

    // A header the station does not know ends the write at its first byte.
    const std::array<std::uint8_t, 8> wrong = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto refused = bench.link.run(blockWriteSequence(wrong, 34), block, TunerLink::stopAtFirstMissing);
    EXPECT_FALSE(refused.completed);
    // The unanswered step has an entry too, so one reply here means one byte tried, not one byte
    // answered.
    EXPECT_EQ(refused.replies.size(), 1u);
    EXPECT_EQ(bench.lostReplies, 1);
}

TEST(TunerLinkDisconnect, SendsTwoHundredAndClosesEvenWhenSilent) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    bench.station->setFaults({.silent = true});
    bench.link.disconnect();
    EXPECT_FALSE(bench.link.isOpen());
    EXPECT_EQ(bench.received(1), bytes({200}));
    // The closing byte is sent without waiting for an answer, so a silent station costs no lost
    // reply.
    EXPECT_EQ(bench.lostReplies, 0);
    // Commands on a closed port go nowhere and wait for nothing.
    bench.link.sendControl(ControlCommand::Masker);
    EXPECT_FALSE(bench.link.run(dacReadbackSequence(), {}, TunerLink::neverStop).completed);
}

TEST(TunerLinkCommands, CancelStopsASequenceBeforeItsNextByte) {
    LinkBench bench;
    ASSERT_TRUE(bench.station.ok());
    ASSERT_TRUE(bench.open());
    ASSERT_TRUE(bench.link.probe());
    // The probe's byte 250 would otherwise count towards the five that trigger the cancel.
    bench.station->clearLog();
    // "Отключиться" once the station has taken five bytes of the write.
    bench.link.setCancelCheck([&] { return bench.station->received().size() >= 5; });
    const std::array<std::uint8_t, 8> header = {66, 77, 67, 75, 87, 82, 73, 84};
    const std::vector<std::uint8_t> block(34, 9);
    const auto result = bench.link.run(blockWriteSequence(header, 34), block, TunerLink::stopAtFirstMissing);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.completed);
    // The check turns true once 87, the fifth header byte, is logged. Its reply is still read, and
    // the sixth byte, 82, is never sent.
    EXPECT_EQ(result.replies.size(), 5u) << "the byte under way still gets its reply";
    EXPECT_EQ(bench.station->received(), bytes({66, 77, 67, 75, 87}));
    EXPECT_EQ(bench.lostReplies, 0);
}
