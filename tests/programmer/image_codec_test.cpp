/*
 * Checks the path of a station image between its fields, the byte streams of a write and a read,
 * and the settings lines and channel rows shown to the user. The squelch code tables come first,
 * because channel decoding rests on them. Most later tests start from sampleImage(), turn it into
 * a read stream and decode that into a ProgrammerState. The last test damages one such stream in
 * many ways and requires that a refused stream leaves the checked parts of the state as they were.
 */
#include "programmer/plan/programmer_state.h"
#include "programmer/plan/station_read.h"
#include "programmer/plan/station_texts.h"
#include "programmer/station/code_tables.h"
#include "programmer/station/image_checks.h"
#include "programmer/station/image_streams.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ImageCodeTables, SizesAndPairing) {
    ASSERT_EQ(CtcssTable().size(), 56);
    ASSERT_EQ(DcsTable().size(), 85);
    const auto& pairs = DcsPairTable();
    // Slot i of the pair table belongs to code i + 1, while the value stored there is already a
    // 1-based index into DcsTable(). The range checks are ASSERTs because the partner is used as
    // an index right after them: a 0 would read slot -1.
    for (int i = 0; i < kDcsPairCount; ++i) {
        const int partner = pairs[i];
        ASSERT_GE(partner, 1);
        ASSERT_LE(partner, 84);
        EXPECT_NE(partner, i + 1);
        EXPECT_EQ(pairs[partner - 1], i + 1) << "pairing is its own inverse at " << i;
    }
    // A few of the named pairs.
    const std::pair<const char*, const char*> named[] = {
        {"023", "047"}, {"025", "244"}, {"654", "743"}, {"116", "754"}};
    // Goes from text to table index, subtracts 1 to reach the pair slot, and uses the partner
    // found there directly as an index, without adding 1 back.
    for (const auto& [a, b] : named)
        EXPECT_EQ(DcsTable()[pairs[DcsTable().indexOf(QLatin1String(a)) - 1]], QLatin1String(b));
}

// The byte depends on the polarity as well as on the code. With "-" the code "023" is byte 1; with
// "+" it takes the byte of its partner "047", which is 8, and "047" in turn takes 1. Encoding and
// decoding must therefore be given the same polarity, or the text comes back as the partner.
TEST(ImageCodeTables, DcsBytesPerPolarity) {
    EXPECT_EQ(dcsByteOf(QStringLiteral("023"), kDcsPolarityPlus), 8);
    EXPECT_EQ(dcsByteOf(QStringLiteral("047"), kDcsPolarityPlus), 1);
    EXPECT_EQ(dcsByteOf(QStringLiteral("023"), kDcsPolarityMinus), 1);
    EXPECT_EQ(dcsByteOf(QStringLiteral("Нет"), kDcsPolarityPlus), 200);
    EXPECT_EQ(dcsByteOf(QStringLiteral("024"), kDcsPolarityPlus), std::nullopt);
    for (std::uint8_t polarity : {kDcsPolarityPlus, kDcsPolarityMinus})
        for (const QString& code : DcsTable())
            EXPECT_EQ(dcsTextOf(*dcsByteOf(code, polarity), polarity), code) << polarity;
    EXPECT_EQ(dcsTextOf(0, kDcsPolarityMinus), QStringLiteral("Нет"));
    // Byte 0 means "Нет" with polarity "-" but nothing with "+", where "Нет" is written as 200.
    EXPECT_EQ(dcsTextOf(0, kDcsPolarityPlus), std::nullopt);
    EXPECT_EQ(dcsTextOf(85, kDcsPolarityMinus), std::nullopt);
    EXPECT_EQ(dcsTextOf(199, kDcsPolarityPlus), std::nullopt);
}

// Some tones stand twice in the table, so bytes and texts are not one to one. Byte 34 decodes to
// the text of entry 1, and encoding that text gives 1, not 34: reading a station and writing it
// back can change the byte while the tone stays the same.
TEST(ImageCodeTables, CtcssDuplicatesEncodeToTheFirstEntry) {
    const std::pair<int, int> duplicates[] = {{34, 1}, {35, 2}, {37, 3}, {39, 4}, {41, 5}};
    for (const auto& [later, first] : duplicates) {
        EXPECT_EQ(ctcssByteOf(CtcssTable()[later]), first);
        EXPECT_EQ(ctcssTextOf(static_cast<std::uint8_t>(later)), CtcssTable()[first]);
    }
    EXPECT_EQ(ctcssByteOf(QStringLiteral("67,0")), 1);
    EXPECT_EQ(ctcssByteOf(QStringLiteral("69,4")), 44);
    EXPECT_EQ(ctcssByteOf(QStringLiteral("Нет")), 200);
    EXPECT_EQ(ctcssByteOf(QStringLiteral("70,0")), std::nullopt);
    EXPECT_EQ(ctcssTextOf(200), QStringLiteral("Нет"));
    // The table has 56 entries, so 55 is the last valid index and 56 the first refused; 200 is
    // accepted apart from the table.
    EXPECT_EQ(ctcssTextOf(56), std::nullopt);
}

// An image whose every general field has its own value.
StationImage sampleImage(int channels) {
    // The values suit one another and the tests below. BandCode 3 matches the 400-486 codes in the
    // records, and SpecialChannelIndex 1 counts from zero, so it needs at least two channels.
    StationImage image;
    image.SerialNumber = {0x0A, 0x1B, 0x2C};
    image.Brightness = 16;
    image.Volume = 12;
    image.ChannelCount = static_cast<std::uint8_t>(channels);
    image.KeyBeep = 100;
    image.SpecialChannelIndex = 1;
    // A tone is kept in tens: byte 70 is shown as 700, and the ten bytes give 700 to 790.
    for (int i = 0; i < 10; ++i) image.Tones[i] = static_cast<std::uint8_t>(70 + i);
    image.IdNumber = 0x12EF;
    image.FvCode = 0x24;
    image.MinVolume = 3;
    image.DcsPolarity = 100;
    image.FeatureFlags = 0x02 | 0x10;
    image.ModuleType = 2;
    image.BandCode = 3;
    // Only the channel number differs between records, which lets a test tell them apart. Bit 0x08
    // of the first byte selects CTCSS; the refusal cases clear it to have the same squelch bytes
    // taken as DCS.
    for (int i = 0; i < channels; ++i) {
        // 450000 kHz receive and transmit in 400-486, CTCSS mode, no tones.
        image.Channels[i] = {0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x80,
                             static_cast<std::uint8_t>(i + 1),
                             0x13,
                             0xF4,
                             0x81,
                             0x14,
                             0x65,
                             0x01,
                             200,
                             1,
                             0,
                             0,
                             1,
                             1,
                             4,
                             255,
                             0,
                             0};
    }
    return image;
}

// The two directions lay out the general fields differently, so one stream can't stand in for the
// other. A write opens with the command byte 20 and puts the tones before the IdNumber: 26 bytes
// and ten records of 18 make 206. A read opens with the serial number, puts the IdNumber before
// the tones and closes its general block with two zeros: 28 + 180 = 208.
TEST(ImageStreams, WriteAndReadOrders) {
    const StationImage image = sampleImage(10);
    const auto write = writeStream(image);
    ASSERT_EQ(write.size(), 206u);
    const std::vector<std::uint8_t> writeHead{20, 16, 12, 10,   100,  1,    70, 71,  72,   73, 74, 75, 76,
                                              77, 78, 79, 0x12, 0xEF, 0x24, 3,  100, 0x12, 2,  3,  3,  3};
    EXPECT_EQ(std::vector<std::uint8_t>(write.begin(), write.begin() + 26), writeHead);
    EXPECT_EQ(write[26 + 18 + 1], 2);  // ChannelNumber of the second record

    const auto read = readStream(image);
    ASSERT_EQ(read.size(), 208u);
    const std::vector<std::uint8_t> readHead{0x0A, 0x1B, 0x2C, 16,   12, 10, 100, 1,  0x12, 0xEF,
                                             70,   71,   72,   73,   74, 75, 76,  77, 78,   79,
                                             0x24, 3,    100,  0x12, 2,  3,  0,   0};
    EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.begin() + 28), readHead);
}

// Each nibble of the IdNumber becomes one character: A to D stay letters, while E is shown as #
// and F as *, so 12 EF reads "12#*".
TEST(ImageDecode, SettingsLines) {
    EXPECT_EQ(idNumberLine(0x12, 0xEF), QStringLiteral("Id_номер=12#*"));
    EXPECT_EQ(idNumberLine(0xAB, 0xCD), QStringLiteral("Id_номер=ABCD"));
    EXPECT_EQ(toneLine(8, 199), QStringLiteral("Тон8=1990"));
    EXPECT_EQ(serialNumberLine({0x0A, 0x1B, 0x2C}), QStringLiteral("Серийный номер=0A1B2C"));

    StationImage image = sampleImage(3);
    // Brightness bytes 1, 6, 11, 16 and 21 are levels 1 to 5, that is (byte - 1) / 5 + 1: 16 gives
    // 4. A byte off that ladder is shown as the plain number, so 7 stays "7" and doesn't become
    // level 2.
    const std::pair<std::uint8_t, const char*> brightness[] = {{1, "1"},  {6, "2"}, {11, "3"}, {16, "4"},
                                                               {21, "5"}, {0, "0"}, {7, "7"},  {26, "26"}};
    for (const auto& [byte, text] : brightness) {
        image.Brightness = byte;
        // Index 4 is the brightness line because the tail starts with the four P_ lines.
        EXPECT_EQ(settingsTailLines(image)[4], QStringLiteral("Яркость диодов=") + QLatin1String(text));
    }
    // The loop leaves 26 here, so the byte is set back before the full list is compared.
    image.Brightness = 16;
    EXPECT_EQ(readSettingsLines(image), (QStringList{"[Общие установки]",
                                                     "Серийный номер=0A1B2C",
                                                     "Id_номер=12#*",
                                                     "Тон1=700",
                                                     "Тон2=710",
                                                     "Тон3=720",
                                                     "Тон4=730",
                                                     "Тон5=740",
                                                     "Тон6=750",
                                                     "Тон7=760",
                                                     "Тон8=770",
                                                     "Тон9=780",
                                                     "Тон10=790",
                                                     "P_1=5",
                                                     "P_2=10",
                                                     "P_3=25",
                                                     "P_4=40",
                                                     "Яркость диодов=4",
                                                     "Громкость=12",
                                                     "МинГромкость=3",
                                                     "Пик_кнопок=-",
                                                     "ФВ=24",
                                                     "Код_DCS=-",
                                                     "Ф_Скан=+",
                                                     "Ф_V=-",
                                                     "ВУ=+",
                                                     "СК=2"}));
}

TEST(ImageDecode, ChannelRecordToRow) {
    const StationProfile& tm17 = kProfile144to174;
    // DCS mode, polarity "+": Rx byte 8 is "023", Tx byte 200 "Нет"; tones 3 and
    // none; 12,5 kHz; scan off, active on, Id tone on; "RSSI" wins over "OFF".
    const ChannelRecord rec = {
        0x04 | 0x40 | 0x20,  42, 0x11, 0xE7, 0x81, 0x11, 0x77, 0x09, 8, 200, 3, 0, 2, 1, 4,
        255 & ~0x01 & ~0x04, 9,  0};
    // The polarity is passed in because the record doesn't hold it: the same byte 8 would be
    // another code with "-".
    const ChannelRow row = channelRowOfRecord(rec, kDcsPolarityPlus, tm17);
    // The cells don't follow the byte order throughout: the record's 2, 1, 4 appear as 2, 4, 1.
    // The CTCSS cells say "Нет" because this record is in DCS mode.
    const std::array<QString, kColumnCount> expected = {"42",  "150000,00", "150012,50", "Нет",  "Нет", "023",
                                                        "Нет", "3",         "Нет",       "2",    "4",   "1",
                                                        "",    "12,5",      "",          "RSSI", "9",   ""};
    EXPECT_EQ(row.cells, expected);
    EXPECT_FALSE(row.scan);
    EXPECT_TRUE(row.active);
    EXPECT_TRUE(row.idTone);
}

TEST(ImageDecode, WholeStreamAppliesTheRead) {
    const StationImage sent = sampleImage(4);
    const auto stream = readStream(sent);
    // The state starts with values unlike those sent, to show what a read leaves alone: the
    // IdNumber in the image and the DataChecked mark.
    ProgrammerState state;
    state.image.IdNumber = 0x0001;
    state.DataChecked = true;
    ASSERT_TRUE(decodeReadStream(stream, state).ok());

    EXPECT_EQ(state.image.IdNumber, 0x0001);  // only the line shows the received one
    EXPECT_EQ(state.generalSettings.value(2), QStringLiteral("Id_номер=12#*"));
    EXPECT_TRUE(state.DataChecked);
    EXPECT_EQ(state.BandCode, 3);
    EXPECT_EQ(state.profile.ifOffset, -45000);
    EXPECT_EQ(state.ModuleType, 2);
    EXPECT_EQ(state.generalSettings.size(), 27);
    ASSERT_EQ(state.table.rows.size(), 4u);
    EXPECT_EQ(state.table.headers, standardHeaders());
    EXPECT_EQ(state.table.rows[3][Column::Number], QStringLiteral("4"));
    // The receive code holds 64800 steps of 6.25 kHz, or 405000; taking away the offset of -45000
    // gives 450000. The transmit code holds 72000 steps, which is 450000 directly.
    EXPECT_EQ(state.table.rows[0][Column::Rx], QStringLiteral("450000,00"));  // IF offset of 400-486
    EXPECT_EQ(state.table.rows[0][Column::Tx], QStringLiteral("450000,00"));
    EXPECT_EQ(state.image.Channels[3], sent.Channels[3]);
}

TEST(ImageDecode, BandCodeTwoReadsAsThirtyToSixty) {
    StationImage sent = sampleImage(1);
    // With a single channel, index 0 is the only one inside the table; the sample's 1 would get
    // the stream refused before the band matters.
    sent.SpecialChannelIndex = 0;
    sent.BandCode = 2;
    ProgrammerState state;
    ASSERT_TRUE(decodeReadStream(readStream(sent), state).ok());
    // The state keeps 1 for a received 2, so its BandCode can't be compared with the raw byte of
    // the stream.
    EXPECT_EQ(state.BandCode, 1);
    EXPECT_EQ(state.profile.dividerFactor, 8);
}

TEST(ImageDecode, ImagesOutsideTheDataModelAreRefused) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    // Offset of the first record in a read stream; adding 18 reaches the same byte of the second.
    const int rec0 = kReadGeneralSize;
    // Each case breaks one rule in an otherwise good stream of three channels, so special channel
    // 3 is the first index past the end. The byte 199 sits in the second record's transmit code,
    // which shows that the check goes beyond the first record and the receive side.
    const Case cases[] = {
        {"no channels", [](auto& s) { s[readpos::ChannelCount] = 0; }},
        {"100 channels", [](auto& s) { s[readpos::ChannelCount] = 100; }},
        {"255 channels", [](auto& s) { s[readpos::ChannelCount] = 255; }},
        {"special channel past the end", [](auto& s) { s[readpos::SpecialChannelIndex] = 3; }},
        {"CTCSS byte 56", [&](auto& s) { s[rec0 + record::RxSquelchCode] = 56; }},
        {"CTCSS byte 199", [&](auto& s) { s[rec0 + 18 + record::TxSquelchCode] = 199; }},
        {"DCS byte 85",
         [&](auto& s) {
             // Without clearing the CTCSS bit, 85 would be refused as a CTCSS byte and the DCS
             // limit would go untested.
             s[rec0 + record::Flags] &= ~0x08;
             s[rec0 + record::RxSquelchCode] = 85;
         }},
        {"DCS byte 0 with polarity +",
         [&](auto& s) {
             // The sample's polarity is "-", for which 0 is valid, so the polarity has to change
             // together with the byte.
             s[readpos::DcsPolarity] = 200;
             s[rec0 + record::Flags] &= ~0x08;
             s[rec0 + record::TxSquelchCode] = 0;
         }},
        {"short stream", [](auto& s) { s.pop_back(); }},
        {"no general block", [](auto& s) { s.resize(27); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = readStream(sampleImage(3));
        c.spoil(stream);
        ProgrammerState state;
        // The copy is compared after the refusal: decoding must judge the whole stream before it
        // changes the state, or a bad record would leave new settings beside old channels.
        const ProgrammerState before = state;
        const auto decoded = decodeReadStream(stream, state);
        ASSERT_FALSE(decoded.ok());
        EXPECT_TRUE(
            decoded.error().startsWith(QStringLiteral("Станция передала данные вне допустимых значений")));
        EXPECT_EQ(state.generalSettings, before.generalSettings);
        EXPECT_TRUE(state.table.rows.empty());
        EXPECT_EQ(state.BandCode, before.BandCode);
        EXPECT_EQ(state.image.ChannelCount, 0);
    }
    // DCS byte 0 is "Нет" when the polarity is "-".
    auto stream = readStream(sampleImage(3));
    stream[rec0 + record::Flags] &= ~0x08;
    stream[rec0 + record::RxSquelchCode] = 0;
    ProgrammerState state;
    EXPECT_TRUE(decodeReadStream(stream, state).ok());
    EXPECT_EQ(state.table.rows[0][Column::DcsRx], QStringLiteral("Нет"));
}

}  // namespace
