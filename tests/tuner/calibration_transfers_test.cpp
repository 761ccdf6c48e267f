// The block write header setting, and what goes out and comes back in the
// block, serial number and date exchanges.

#include "tuner/calibration/calibration_transfers.h"
#include "tuner/calibration/block_write_header.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "support/test_env.h"
#include "tools/virtual-station/tuner_responder.h"

#include <gtest/gtest.h>

using namespace tuner;

// Blanks around a number and leading zeros are allowed; signs, hexadecimal, empty items and other
// separators are not. A number above 255 is refused and not cut to its low byte, unlike a
// parameter text, and one too large for 32 bits must not wrap into range.
TEST(CalibrationHeader, ParsesEightDecimalBytesOnly) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"66,77,67,75,87,82,73,84", true},
        {" 1, 2 ,3,4,5,6,7, 255 ", true},
        {"0,0,0,0,0,0,0,0", true},
        {"0001,2,3,4,5,6,7,008", true},
        {"1,2,3,4,5,6,7,99999999999", false},
        {"1,2,3,4,5,6,7,+8", false},
        {"1,2,3,4,5,6,7", false},
        {"1,2,3,4,5,6,7,8,9", false},
        {"1,2,3,4,5,6,7,256", false},
        {"1,2,3,4,5,6,7,-1", false},
        {"1,2,3,4,5,6,7,0x8", false},
        {"1,2,3,4,,6,7,8", false},
        {"1;2;3;4;5;6;7;8", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseBlockWriteHeader(QString::fromLatin1(c.text)).has_value(), c.ok) << c.text;
    const auto header = parseBlockWriteHeader(QStringLiteral(" 1, 2 ,3,4,5,6,7, 255 "));
    EXPECT_EQ(*header, (BlockWriteHeader{1, 2, 3, 4, 5, 6, 7, 255}));
    // The formatted default is the first accepted text of the table, so it can be written to the
    // options file and parsed again.
    EXPECT_EQ(formatBlockWriteHeader(kDefaultBlockWriteHeader), QStringLiteral("66,77,67,75,87,82,73,84"));
}

// Section and key names match in any case, but the key must be in the right section. A bad setting
// is dropped as a whole: "9,8,7" gives the default header, not three new bytes followed by default
// ones.
TEST(CalibrationHeader, ReadFromTheOptionsFileOrDefault) {
    struct Case {
        const char* fileText;  // nullptr: no options file
        BlockWriteHeader expected;
    } cases[] = {
        {nullptr, kDefaultBlockWriteHeader},
        {"[All]\r\nPort=1\r\n", kDefaultBlockWriteHeader},
        {"[all]\r\nblockwriteheader = 9,8,7,6,5,4,3,2\r\n", {9, 8, 7, 6, 5, 4, 3, 2}},
        {"[All]\r\nBlockWriteHeader=9,8,7\r\n", kDefaultBlockWriteHeader},
        {"[TM17]\r\nBlockWriteHeader=9,8,7,6,5,4,3,2\r\n", kDefaultBlockWriteHeader},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, set up before configFilePath is asked for a path, so the
        // case without a file cannot find one from an earlier case.
        ScopedConfigFolder config;
        if (c.fileText) {
            const auto saved = saveIniFile(configFilePath(QString::fromLatin1(kOptionsFileName)),
                                           IniDocument::fromText(QString::fromLatin1(c.fileText)));
            ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        }
        EXPECT_EQ(readBlockWriteHeader(), c.expected) << (c.fileText ? c.fileText : "no file");
    }
}

// The tool and the station each have a function that reads this setting. They must agree on
// refused texts as well as on good ones, or the station would not know the header that the tool
// sends.
TEST(CalibrationHeader, TheStationReadsTheSameSetting) {
    const char* const settings[] = {
        "9,8,7,6,5,4,3,2",   " 1, 2 ,3,4,5,6,7, 255 ", "0001,2,3,4,5,6,7,008",
        "1,2,3,4,5,6,7,256", "1,2,3,4,5,6,7,+8",       "1,2,3,4,5,6,7,-1",
        "1,2,3,4,5,6,7",     "1,2,3,4,5,6,7,0x8",      "",
    };
    for (const char* setting : settings) {
        ScopedConfigFolder config;
        const auto saved =
            saveIniFile(configFilePath(QString::fromLatin1(kOptionsFileName)),
                        IniDocument::fromText(QStringLiteral("[All]\r\nBlockWriteHeader=") + setting));
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        const BlockWriteHeader tool = readBlockWriteHeader();
        const vstation::TunerHeader station = vstation::readTunerHeader();
        // Passing both ends of both ranges compares the lengths too, and works even if the two
        // header types differ.
        EXPECT_TRUE(std::equal(tool.begin(), tool.end(), station.begin(), station.end())) << setting;
    }
}

TEST(CalibrationTransfers, BlockBytesSendHiddenPositionsAsZero) {
    ParameterBlock block;
    for (int p = 1; p <= kParameterCount; ++p) block[p] = static_cast<std::uint8_t>(p);
    const auto bytes = blockWriteBytes(block);
    for (int p = 1; p <= kParameterCount; ++p)
        EXPECT_EQ(bytes[static_cast<std::size_t>(p - 1)], isHiddenPosition(p) ? 0 : p) << p;
}

TEST(CalibrationTransfers, BlockWriteStopRules) {
    // replies 0..7 answer the header, 8..41 the block
    for (int reply = 0; reply < 42; ++reply) {
        // A full write gives up on any missing reply. A column rewrite stops just for replies 1 to
        // 7: it goes on without an answer to the first header byte, and again once the block bytes
        // have begun.
        EXPECT_TRUE(blockWriteStopsOnMissing(BlockWriteKind::WriteAll, reply)) << reply;
        EXPECT_EQ(blockWriteStopsOnMissing(BlockWriteKind::RewriteColumn, reply), reply >= 1 && reply <= 7)
            << reply;
    }
}

// Byte i of the reply goes to position i + 1. A short read fills as many positions as it has
// bytes, so the two bytes here leave the 99 at position 3 alone.
TEST(CalibrationTransfers, ReadAllKeepsWhatCame) {
    ParameterBlock block;
    block[3] = 99;
    const std::uint8_t shortRead[] = {10, 20};
    storeReadAll(shortRead, block);
    EXPECT_EQ(block[1], 10);
    EXPECT_EQ(block[2], 20);
    EXPECT_EQ(block[3], 99);
    // With 40 bytes, the first 34 fill the block and the other 6 must be ignored, since writing
    // them would run past its end.
    std::vector<std::uint8_t> full(40, 7);  // more than 34 never spills
    storeReadAll(full, block);
    EXPECT_EQ(block[34], 7);
}

// Each byte becomes two upper-case hexadecimal digits, in order: 18, 52 and 171 are 12, 34 and AB.
// Small values keep their leading zero, so the text has six characters.
TEST(CalibrationTransfers, SerialNumberText) {
    struct Case {
        std::array<std::uint8_t, 3> bytes;
        const char* text;
    } cases[] = {{{18, 52, 171}, "1234AB"}, {{0, 0, 10}, "00000A"}, {{255, 0, 1}, "FF0001"}};
    for (const auto& c : cases) EXPECT_EQ(serialNumberText(c.bytes), QString::fromLatin1(c.text));
}

// The four bytes are day, month and the two halves of the year, printed in decimal with at least
// two digits: 20 and 4 give "2004". Values are not checked against the calendar, so 100 and 255
// are shown as they came.
TEST(CalibrationTransfers, ProcessorDateCaption) {
    struct Case {
        std::array<std::uint8_t, 4> bytes;
        const char* caption;
    } cases[] = {
        {{19, 6, 20, 4}, "Дата: 19.06.2004"},
        {{1, 2, 0, 7}, "Дата: 01.02.0007"},
        {{31, 12, 19, 99}, "Дата: 31.12.1999"},
        {{100, 255, 20, 10}, "Дата: 100.255.2010"},
    };
    for (const auto& c : cases) EXPECT_EQ(processorDateCaption(c.bytes), QString::fromUtf8(c.caption));
}
