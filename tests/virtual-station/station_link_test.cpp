// The virtual station over a real pseudo-terminal, driven through the
// programs' own serial link.

#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/ini_document.h"
#include "common/serial_link.h"
#include "tools/virtual-station/programmer_responder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace vstation;

namespace {

// A failed open is recorded with EXPECT, not ASSERT, because a fatal assertion cannot stand in a
// function that returns a value. The caller gets the link either way.
std::unique_ptr<SerialLink> openLink(const QString& path) {
    auto link = makeSerialLink();
    EXPECT_TRUE(link->open(path, SerialSettings{})) << link->error().toStdString();
    return link;
}

// The timeout runs anew for each byte, not for the whole call. The first byte that stays away ends
// the collection, so a result shorter than count means the line went quiet. Callers that ask for
// one byte more than they expect use this to prove that nothing follows.
std::vector<std::uint8_t> receive(SerialLink& link, int count, int timeoutMs = 500) {
    std::vector<std::uint8_t> got;
    while (static_cast<int>(got.size()) < count) {
        const auto b = link.waitByte(timeoutMs);
        if (!b) break;
        got.push_back(*b);
    }
    return got;
}

// Sends each byte and waits for its acknowledgement; returns how many came.
int exchangeBytes(SerialLink& link, const std::vector<std::uint8_t>& bytes) {
    int acks = 0;
    for (const auto b : bytes) {
        if (!link.sendByte(b)) break;
        // Whatever byte arrives counts as the acknowledgement; its value is not compared with b.
        // Waiting before the next send keeps both sides in step, so the result is also the index
        // of the first byte left unanswered.
        if (!link.waitByte(300)) break;
        ++acks;
    }
    return acks;
}

// Builds a write as the station takes it: command 20, the 25 general bytes, then 18 bytes for each
// channel. Two channels make 1 + 25 + 36 = 62 bytes, four make 98. The serial number is not part
// of it.
std::vector<std::uint8_t> writeOf(const StationMemory& m) {
    std::vector<std::uint8_t> out{20};
    out.insert(out.end(), m.general.begin(), m.general.end());
    // The loop goes by channelCount(), so m.records must hold at least that many entries.
    for (int i = 0; i < m.channelCount(); ++i)
        out.insert(out.end(), m.records[i].begin(), m.records[i].end());
    return out;
}

StationMemory twoChannelStation() {
    StationMemory m = defaultStationMemory();
    // This byte and the size of records change together. The station ends a write after as many
    // records as this byte announces, so a mismatch would leave the write open or end it too
    // early.
    m.general[general::ChannelCount] = 2;
    m.general[general::ModuleType] = 2;
    m.general[general::BandCode] = m.general[23] = m.general[24] = 3;
    m.records.resize(2);
    m.records[1][1] = 42;
    return m;
}

}  // namespace

TEST(StationLink, ReadSendsTheWholeImageAsOneStream) {
    testApplication();
    StationFixture station;
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    auto link = openLink(station.link());
    link->sendByte(30);
    // The default station has four channels, so 100 bytes are due: 28 before the records and 18
    // for each. The 101st is asked for only to show, by a 200 ms silence, that the stream ends
    // there.
    const auto got = receive(*link, 28 + 18 * 4 + 1, 200);
    EXPECT_EQ(got, readStream(defaultStationMemory()));
    EXPECT_EQ(got.size(), 28u + 18 * 4);
}

TEST(StationLink, WriteIsAcknowledgedByteByByteAndKept) {
    StationFixture station;
    ASSERT_TRUE(station.ok());
    auto link = openLink(station.link());
    const StationMemory wanted = twoChannelStation();
    const auto stream = writeOf(wanted);
    ASSERT_EQ(stream.size(), 1u + 25 + 36);
    EXPECT_EQ(exchangeBytes(*link, stream), static_cast<int>(stream.size()));
    EXPECT_EQ(station->completedWrites(), 1);
    StationMemory kept = wanted;
    // A write carries no serial number, so the station must still hold its own. The expected image
    // is the written one with the default serial number put back.
    kept.serialNumber = defaultStationMemory().serialNumber;
    EXPECT_EQ(station->memory(), kept);
    // The record of received bytes includes the command byte 20, and is compared before the read
    // below sends another command.
    EXPECT_EQ(station->received(), stream);

    // and it reads back in read order
    link->sendByte(30);
    EXPECT_EQ(receive(*link, 28 + 36), readStream(kept));
}

TEST(StationLink, ProbeIsAnsweredAndClosedByFive) {
    StationFixture station;
    ASSERT_TRUE(station.ok());
    auto link = openLink(station.link());
    link->sendByte(kProbeByte);
    EXPECT_EQ(receive(*link, 1), std::vector<std::uint8_t>{kProbeAnswer});
    link->sendByte(kProbeEndByte);
    // The closing byte gets no answer of its own, which 50 ms of silence shows.
    EXPECT_FALSE(link->waitByte(50));
}

TEST(StationLink, FaultsChangeWhatComesBack) {
    struct Case {
        const char* fault;
        int acks;  // of a 3-channel-less write of 26 bytes + records of the default station
    };
    const auto stream = writeOf(defaultStationMemory());  // 26 + 72 bytes
    // With stop-after=30 the first 30 bytes are acknowledged and the exchange ends at the 31st. A
    // delay of 20 ms stays well below the 300 ms that exchangeBytes waits, so late=20 still brings
    // all 98 acknowledgements.
    const Case cases[] = {
        {"silent", 0}, {"stop-after=30", 30}, {"stop-after=0", 0}, {"late=20", int(stream.size())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        StationFixture station;
        ASSERT_TRUE(station.ok());
        // A fresh set for each case, since addFault adds to the set it is given and faults would
        // otherwise pile up.
        Faults f;
        const Result<> added = addFault(QString::fromLatin1(c.fault), f);
        ASSERT_TRUE(added.ok()) << added.error().toStdString();
        station->setFaults(f);
        auto link = openLink(station.link());
        EXPECT_EQ(exchangeBytes(*link, stream), c.acks);
        // Only the late case delivers the whole stream. In the others exchangeBytes gives up at
        // the first missing acknowledgement, so the station never sees the last record and must
        // not count a write.
        EXPECT_EQ(station->completedWrites(), c.acks == int(stream.size()) ? 1 : 0);
    }
}

TEST(StationLink, BadFaultTextsAreRefused) {
    // The texts fail in different ways: a name that does not exist, a missing number, a value that
    // is no number, a count bad-image does not take, a negative number, a value where none
    // belongs, and 256, which does not fit a byte.
    for (const char* text : {"loud", "stop-after", "late=x", "bad-image=50", "drop-after=-1", "silent=1",
                             "unknown", "unknown=256"}) {
        Faults f;
        const Result<> added = addFault(QString::fromLatin1(text), f);
        EXPECT_FALSE(added.ok()) << text;
        EXPECT_FALSE(added.error().isEmpty());
    }
}

TEST(StationLink, BadImageCarriesTheCountItNames) {
    for (const int count : {0, 150}) {
        StationFixture station;
        ASSERT_TRUE(station.ok());
        Faults f;
        f.badImage = count;
        station->setFaults(f);
        auto link = openLink(station.link());
        link->sendByte(30);
        // The stream has to be as long as the false count claims: 28 bytes for 0 channels, 28 + 18
        // * 150 = 2728 for 150. The extra byte asked for must time out.
        const auto got = receive(*link, 28 + 18 * count + 1, 200);
        // Fatal, because the next check indexes into got.
        ASSERT_EQ(got.size(), 28u + 18 * count);
        // The three serial number bytes lead the stream, and the channel count follows at index 5.
        EXPECT_EQ(got[5], count);
    }
}

TEST(StationLink, DroppedLineClosesTheLinkAndTheStationServesAgain) {
    StationFixture station;
    ASSERT_TRUE(station.ok());
    Faults f;
    f.dropAfter = 3;
    station->setFaults(f);
    auto link = openLink(station.link());
    // Three bytes are acknowledged, then the line goes down, so the fourth cannot complete its
    // exchange.
    EXPECT_EQ(exchangeBytes(*link, {20, 1, 2, 3}), 3);
    // Nobody called close(): the link has to notice the lost line itself, close and keep a reason.
    EXPECT_FALSE(link->isOpen());
    EXPECT_FALSE(link->error().isEmpty());
    EXPECT_EQ(station->lineDrops(), 1);

    // Faults are cleared before the second link opens, so that it meets a healthy station. The
    // station object is the same one, which shows that it recovers under the same path without a
    // restart.
    station->setFaults({});
    auto again = openLink(station.link());
    again->sendByte(30);
    EXPECT_EQ(receive(*again, 100).size(), 28u + 18 * 4);
}

TEST(StationLink, ReopeningTheLinkFindsNoStaleBytes) {
    StationFixture station;
    ASSERT_TRUE(station.ok());
    {
        auto link = openLink(station.link());
        link->sendByte(30);  // closed before the answer is taken
    }
    // The whole answer went out to the closed link before it opens again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return station->sent().size() >= 28u + 18 * 4; }, 60000))
        << "the station answered " << station->sent().size() << " bytes";
    auto link = openLink(station.link());
    EXPECT_FALSE(link->waitByte(30));
}

TEST(StationLink, InterruptedWriteIsForgottenAfterAPause) {
    StationFixture station;
    ASSERT_TRUE(station.ok());
    auto link = openLink(station.link());
    // The command and two of the 25 general bytes leave the station in the middle of a write.
    EXPECT_EQ(exchangeBytes(*link, {20, 21, 8}), 3);
    QThread::msleep(kExchangeIdleResetMs + 200);  // a loaded machine only makes the pause longer
    link->sendByte(30);  // a read again, not a general byte of the old write
    EXPECT_EQ(receive(*link, 100).size(), 28u + 18 * 4);
    EXPECT_EQ(station->completedWrites(), 0);
}

TEST(StationLink, StateFileKeepsTheImageAndStartsFromTheDefault) {
    QTemporaryDir dir;
    const QString state = dir.filePath(QStringLiteral("station.ini"));
    const StationMemory wanted = twoChannelStation();
    {
        StationFixtureOptions keep;
        keep.statePath = state;
        StationFixture station(keep);
        ASSERT_TRUE(station.ok());
        EXPECT_EQ(station->memory(), defaultStationMemory());
        auto link = openLink(station.link());
        // All 62 bytes must be acknowledged, since only a complete write changes the image that
        // the second station is to find.
        EXPECT_EQ(exchangeBytes(*link, writeOf(wanted)), 62);
    }
    StationFixtureOptions keep;
    keep.statePath = state;
    // The first station is gone by now, so what this one holds can only come from the state file.
    StationFixture again(keep);
    ASSERT_TRUE(again.ok());
    StationMemory kept = wanted;
    kept.serialNumber = defaultStationMemory().serialNumber;
    EXPECT_EQ(again->memory(), kept);
}

TEST(StationLink, PacedStationKeepsTheLineRate) {
    StationFixtureOptions paced;
    paced.paced = true;
    StationFixture station(paced);
    ASSERT_TRUE(station.ok());
    auto link = openLink(station.link());
    QElapsedTimer clock;
    clock.start();
    link->sendByte(30);
    // Exactly the 100 bytes due are asked for, so no timeout gets into the measured time.
    const auto got = receive(*link, 100);
    const double ms = clock.nsecsElapsed() / 1e6;
    ASSERT_EQ(got.size(), 100u);
    // A byte takes 10 bits on the line with its start and stop bits, so 101 bytes at 1200 bits per
    // second need about 842 ms. The test accepts roughly 825 to 1262 ms; the wide upper limit
    // leaves room for a busy machine.
    const double lineMs = 101 * 10 * 1000.0 / 1200;  // command + 100 bytes
    EXPECT_GT(ms, lineMs * 0.98);
    EXPECT_LT(ms, lineMs * 1.5);
}

TEST(StationLink, BothSidesAnswerTheStationsOneSerialNumber) {
    struct Case {
        const char* stateText;  // nullptr: a new station
        std::vector<std::uint8_t> serial;
    };
    const Case cases[] = {
        {nullptr, {0x17, 0x00, 0x01}},
        {"[Programmer]\r\nSerialNumber=0A0B0C\r\n", {0x0A, 0x0B, 0x0C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stateText ? c.stateText : "new station");
        QTemporaryDir dir;
        StationFixtureOptions keep;
        keep.statePath = dir.filePath(QStringLiteral("station.ini"));
        // The file has to exist before the station starts. Without it the station begins with the
        // default serial number.
        if (c.stateText) {
            ASSERT_TRUE(
                saveIniFile(keep.statePath, IniDocument::fromText(QString::fromLatin1(c.stateText))).ok());
        }
        {
            StationFixture station(keep);
            ASSERT_TRUE(station.ok());
            auto link = openLink(station.link());
            link->sendByte(30);  // the programmer's read: the serial number leads the stream
            // The whole image is taken, not just the serial number, so that no leftover bytes mix
            // with the answers to the tuning commands below.
            const auto image = receive(*link, 28 + 18 * 4);
            ASSERT_GE(image.size(), 3u);
            EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + 3), c.serial);
            std::vector<std::uint8_t> tuned;  // the tuning tool's 80, 0, i
            for (std::uint8_t i = 1; i <= 3; ++i) {
                for (const std::uint8_t b : {std::uint8_t{80}, std::uint8_t{0}, i}) link->sendByte(b);
                const auto answer = receive(*link, 3);
                // The answer repeats 80 and 0 and carries the serial byte third. A short answer is
                // skipped, which leaves tuned too short and fails the comparison.
                if (answer.size() == 3) tuned.push_back(answer[2]);
            }
            EXPECT_EQ(tuned, c.serial);
        }
        const auto saved = loadIniFile(keep.statePath);
        ASSERT_TRUE(saved);
        // The number is saved once, under Programmer, as two hex digits per byte: 0x17, 0x00, 0x01
        // becomes 170001. A second copy under Tuner could come to differ from it.
        EXPECT_FALSE(saved->value(QStringLiteral("Tuner"), QStringLiteral("SerialNumber")).has_value());
        EXPECT_EQ(saved->readString(QStringLiteral("Programmer"), QStringLiteral("SerialNumber"), {}),
                  QString::fromLatin1(c.stateText ? "0A0B0C" : "170001"));
    }
}

TEST(StationLink, ADeviceThatDoesNotOpenIsNamedWithTheReason) {
    testApplication();
    StationFixture station;
    ASSERT_TRUE(station.ok());
    // The holder must live until the loop ends, or the second case would open the station
    // successfully.
    auto holder = openLink(station.link());  // another program holds the station
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("not-a-port"));
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        QString device;
        QString reason;
    };
    // The reasons are fragments of the messages shown to the user, so rewording those messages
    // means changing this table too.
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("ttyUSB9")), QStringLiteral("не найдено")},
        {"held by another program", station.link(), QStringLiteral("занято другой программой")},
        {"no serial device", plainFile, QStringLiteral("Не удалось открыть устройство")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new link for each case, so no error text is left over from the case before.
        auto link = makeSerialLink();
        EXPECT_FALSE(link->open(c.device, SerialSettings{}));
        EXPECT_FALSE(link->isOpen());
        EXPECT_TRUE(link->error().contains(c.device)) << link->error().toStdString();
        EXPECT_TRUE(link->error().contains(c.reason)) << link->error().toStdString();
    }
}

TEST(StationLink, ADeviceWithoutAccessGetsTheDialoutHint) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens every device; run the tests as a normal user to cover this";
    testApplication();
    StationFixture station;
    ASSERT_TRUE(station.ok());
    const QByteArray slave = QFile::encodeName(station->slavePath());
    // Mode 0 shuts out the owner too, so the open fails for lack of rights and not because the
    // device is missing or busy. The checks below are EXPECTs, so the line that restores the mode
    // is reached even when they fail.
    ASSERT_EQ(::chmod(slave.constData(), 0), 0);
    auto link = makeSerialLink();
    EXPECT_FALSE(link->open(station.link(), SerialSettings{}));
    EXPECT_TRUE(link->error().contains(station.link())) << link->error().toStdString();
    // On many Linux systems serial devices belong to the group dialout, so the message has to name
    // it.
    EXPECT_TRUE(link->error().contains(QStringLiteral("dialout"))) << link->error().toStdString();
    ::chmod(slave.constData(), 0620);
}
