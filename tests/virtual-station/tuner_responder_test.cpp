// The station's tuning side, fed byte by byte (no line needed).

#include "tools/virtual-station/tuner_responder.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace vstation;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Feeds an exchange; returns everything the station answered, in order.
Bytes feed(TunerResponder& r, const Bytes& bytes) {
    Bytes answer;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Only the byte that opens an exchange is checked with accepts(). The later ones belong to
        // the running exchange and may have values that could not open one. Each call must
        // therefore start a new exchange.
        if (i == 0) {
            EXPECT_TRUE(r.accepts(bytes[i])) << "first byte " << int(bytes[i]);
        }
        const Reply reply = r.onByte(bytes[i]);
        answer.insert(answer.end(), reply.bytes.begin(), reply.bytes.end());
    }
    return answer;
}

// A block write has no command byte: the 8 header bytes open it and the 34 block bytes follow, 42
// in all.
Bytes blockWrite(const TunerHeader& header, const TunerBlock& block) {
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

TunerState knownState() {
    TunerState s = defaultTunerState();
    // Each position holds its own number, 1 to 34, so a swapped or shifted byte shows at once. The
    // other fields get distinct values, so an answer taken from the wrong field shows too.
    for (int i = 0; i < kTunerBlockSize; ++i)
        s.block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    s.modelIndex = 3;
    s.serialNumber = {18, 52, 171};
    s.processorDate = {1, 2, 0, 7};
    s.dac = {0, 1, 2, 3, 4, 5, 6, 255};
    s.refl = 12;
    s.forw = 200;
    return s;
}

}  // namespace

TEST(TunerResponder, AnswersEveryCommandOfTheTool) {
    // Commands differ in how they answer. Some are silent, some are echoed whole. The model query
    // repeats its three bytes and adds the index, 3 here, while REFL and FORW put the value in
    // place of the third byte: 170, 50, 60 brings 170, 50, 12.
    struct Case {
        const char* name;
        Bytes sent;
        Bytes answer;
    } cases[] = {
        {"probe", {250}, {250}},
        {"disconnect", {200}, {}},
        {"channel up", {90}, {}},
        {"masker", {180}, {}},
        {"send parameter", {55, 0, 67, 9}, {55, 0, 67, 9}},
        {"model select", {65, 0, 97, 2}, {65, 0, 97, 2}},
        {"model query", {170, 20, 97}, {170, 20, 97, 3}},
        {"REFL", {170, 50, 60}, {170, 50, 12}},
        {"FORW", {170, 50, 70}, {170, 50, 200}},
        {"serial byte 1", {80, 0, 1}, {80, 0, 18}},
        {"serial byte 3", {80, 0, 3}, {80, 0, 171}},
        {"DAC read-back", {140}, {0, 1, 2, 3, 4, 5, 6, 255}},
        {"processor date", {125}, {1, 2, 0, 7}},
    };
    for (const auto& c : cases) {
        TunerResponder r(kDefaultTunerHeader);
        r.setState(knownState());
        EXPECT_EQ(feed(r, c.sent), c.answer) << c.name;
        // An exchange left open would swallow the next command as its own data.
        EXPECT_FALSE(r.busy()) << c.name << " leaves an exchange open";
    }
}

TEST(TunerResponder, ReadAllSendsTheBlockInPositionOrder) {
    TunerResponder r(kDefaultTunerHeader);
    r.setState(knownState());
    const Bytes answer = feed(r, {70});
    ASSERT_EQ(answer.size(), 34u);
    for (int i = 0; i < 34; ++i) EXPECT_EQ(answer[static_cast<std::size_t>(i)], i + 1);
}

TEST(TunerResponder, IgnoresBytesOfTheOtherSide) {
    TunerResponder r(kDefaultTunerHeader);
    // 20, 30 and 5 belong to the programmer's side, which shares the line. If both sides took the
    // same first byte, it would not be clear which one should answer.
    for (std::uint8_t b : {20, 30, 175, 5, 0, 255}) EXPECT_FALSE(r.accepts(b)) << int(b);
}

// SendParameter puts the value at its station address; the block keeps the
// addresses of the tool's 34 positions.
TEST(TunerResponder, ParameterWritesLandAtTheirAddress) {
    struct Case {
        std::uint8_t address;
        int position;
    } cases[] = {{27, 1}, {38, 12}, {61, 13}, {66, 18}, {67, 19}, {71, 23}, {75, 24}, {82, 31}, {85, 34}};
    // The cases fit three runs of addresses: 27 to 38 for positions 1 to 12, 61 to 71 for 13 to
    // 23, and 75 to 85 for 24 to 34. Address 66, for example, is 66 - 61 + 13 = position 18.
    for (const auto& c : cases) {
        TunerResponder r(kDefaultTunerHeader);
        r.setState(knownState());
        feed(r, {55, 0, c.address, 222});
        // Positions count from 1 and the array from 0. valueAt() below takes the station address
        // instead.
        EXPECT_EQ(r.state().block[static_cast<std::size_t>(c.position - 1)], 222) << int(c.address);
        EXPECT_EQ(r.valueAt(c.address), 222);
        EXPECT_EQ(r.parameterWrites(), 1);
    }
    TunerResponder r(kDefaultTunerHeader);
    const TunerState before = r.state();
    // 72 lies in the gap between 71 and 75.
    feed(r, {55, 0, 72, 5});  // no such calibration address: taken, changes nothing
    EXPECT_EQ(r.state(), before);
    // An address without a position gives an empty result, not a zero.
    EXPECT_FALSE(r.valueAt(72));
}

TEST(TunerResponder, ModelSelectChangesTheModelIndex) {
    TunerResponder r(kDefaultTunerHeader);
    feed(r, {65, 0, 97, 255});
    EXPECT_EQ(r.state().modelIndex, 255);
    EXPECT_EQ(feed(r, {170, 20, 97}), (Bytes{170, 20, 97, 255}));
}

TEST(TunerResponder, BlockWriteIsKeptWhenComplete) {
    TunerBlock block;
    for (int i = 0; i < kTunerBlockSize; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(200 + i);
    // The second header shows that the responder goes by the header it was built with, not by the
    // default one.
    for (const TunerHeader& header : {kDefaultTunerHeader, TunerHeader{1, 2, 3, 4, 5, 6, 7, 8}}) {
        TunerResponder r(header);
        const Bytes sent = blockWrite(header, block);
        EXPECT_EQ(feed(r, sent), sent) << "every byte echoed";
        EXPECT_EQ(r.state().block, block);
        // The write completes with the 42nd byte: the block is stored, counted once, and the
        // exchange is closed, so that the read below starts a new one.
        EXPECT_EQ(r.completedBlockWrites(), 1);
        EXPECT_FALSE(r.busy());
        EXPECT_EQ(feed(r, {70}), Bytes(block.begin(), block.end()));
    }
}

TEST(TunerResponder, BrokenOrCutBlockWriteChangesNothing) {
    TunerBlock block{};
    block.fill(9);
    {
        TunerResponder r(kDefaultTunerHeader);
        const TunerState before = r.state();
        Bytes sent = blockWrite(kDefaultTunerHeader, block);
        sent[3] = 0;  // fourth header byte wrong
        // Only four bytes are fed, because the wrong one ends the exchange and whatever followed
        // would count as a new first byte. The three good header bytes are echoed, the wrong one
        // gets no answer.
        const Bytes answer = feed(r, Bytes(sent.begin(), sent.begin() + 4));
        EXPECT_EQ(answer, (Bytes{66, 77, 67}));
        EXPECT_FALSE(r.busy());
        EXPECT_EQ(r.state(), before);
    }
    {
        TunerResponder r(kDefaultTunerHeader);
        const TunerState before = r.state();
        const Bytes sent = blockWrite(kDefaultTunerHeader, block);
        feed(r, Bytes(sent.begin(), sent.end() - 1));  // the last byte never comes
        // With one byte missing the exchange stays open and the 33 block bytes received have not
        // touched the state. reset() throws them away.
        EXPECT_TRUE(r.busy());
        r.reset();
        EXPECT_FALSE(r.busy());
        EXPECT_EQ(r.state(), before);
        EXPECT_EQ(r.completedBlockWrites(), 0);
        EXPECT_EQ(feed(r, {250}), Bytes{250});  // a fresh exchange after the reset
    }
}

TEST(TunerResponder, HeaderComesFromTheOptionsFile) {
    struct Case {
        const char* value;  // nullptr: no key
        TunerHeader header;
    } cases[] = {
        {nullptr, kDefaultTunerHeader},
        {"11,12,13,14,15,16,17,18", {11, 12, 13, 14, 15, 16, 17, 18}},
        {"11,12,13", kDefaultTunerHeader},
        {"11,12,13,14,15,16,17,300", kDefaultTunerHeader},
    };
    for (const auto& c : cases) {
        ScopedConfigFolder config;
        IniDocument options;
        // An unrelated key, so that the options file exists and has content even in the case
        // without a header.
        options.writeString(QStringLiteral("All"), QStringLiteral("Port"), QStringLiteral("2"));
        if (c.value)
            options.writeString(QStringLiteral("All"), QStringLiteral("BlockWriteHeader"),
                                QString::fromLatin1(c.value));
        ASSERT_TRUE(saveIniFile(configFilePath(QString::fromLatin1(kOptionsFileName)), options).ok());
        // This constructor takes no header and reads the options file, so the file must be saved
        // first. Too few numbers, or one above 255, bring back the whole default header and not a
        // mixture.
        TunerResponder r;
        EXPECT_EQ(r.header(), c.header) << (c.value ? c.value : "no key");
        EXPECT_TRUE(r.accepts(c.header[0]));
    }
}

TEST(TunerResponder, StateFileRoundTrip) {
    TunerResponder r(kDefaultTunerHeader);
    r.setState(knownState());
    IniDocument doc;
    // The serial bytes 18, 52, 171 are 12, 34, AB in hex, hence the text 1234AB. The other fields
    // are written as decimal lists.
    r.saveState(doc);
    // the station's one serial number, not a second one of the tuning side
    EXPECT_EQ(doc.value(QStringLiteral("Programmer"), QStringLiteral("SerialNumber")), QStringLiteral("1234AB"));
    EXPECT_FALSE(doc.value(QStringLiteral("Tuner"), QStringLiteral("SerialNumber")).has_value());
    EXPECT_EQ(doc.value(QStringLiteral("Tuner"), QStringLiteral("ProcessorDate")), QStringLiteral("1,2,0,7"));
    TunerResponder other(kDefaultTunerHeader);
    // Going through text checks the written form as well, not just the document in memory.
    other.loadState(IniDocument::fromText(doc.toText()));
    EXPECT_EQ(other.state(), knownState());
}

TEST(TunerResponder, MalformedStateEntriesKeepWhatTheStationHolds) {
    TunerResponder r(kDefaultTunerHeader);
    r.setState(knownState());
    // Five hex digits instead of six, 3 block values instead of 34, a model above 255, a letter in
    // the date, nine DAC values instead of eight, a negative and an empty number. The serial
    // number under Tuner is well formed but must not replace the one the station holds.
    r.loadState(IniDocument::fromText(QStringLiteral(
        "[Programmer]\r\nSerialNumber=12345\r\n"
        "[Tuner]\r\nBlock=1,2,3\r\nModel=300\r\nSerialNumber=ABCDEF\r\nProcessorDate=1,2,3,x\r\n"
        "DAC=1,2,3,4,5,6,7,8,9\r\nREFL=-1\r\nFORW=\r\n")));
    EXPECT_EQ(r.state(), knownState());
    // A state with few keys changes only those fields; the block stays as it was.
    r.loadState(IniDocument::fromText(QStringLiteral("[Tuner]\r\nModel=4\r\nREFL=33\r\n")));
    EXPECT_EQ(r.state().modelIndex, 4);
    EXPECT_EQ(r.state().refl, 33);
    EXPECT_EQ(r.state().block, knownState().block);
}
