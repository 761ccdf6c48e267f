/*
 * Translates squelch codes between display texts and bytes. A byte is a position in a text table;
 * for DCS with a polarity other than kDcsPolarityMinus, the position is exchanged through the pair
 * table. Unknown texts and bytes outside the tables give nullopt, which callers must check for.
 */
#include "programmer/station/code_tables.h"

// The order is the encoding: moving an entry changes what a byte means. Some tones stand twice,
// such as 67,0 at 1 and 34. Both bytes read as that text, but ctcssByteOf finds the first, so 34
// comes back as 1.
const QStringList& CtcssTable() {
    static const QStringList table = {
        QStringLiteral("Нет"),   QStringLiteral("67,0"),  QStringLiteral("71,9"),  QStringLiteral("77,0"),
        QStringLiteral("82,5"),  QStringLiteral("88,5"),  QStringLiteral("94,8"),  QStringLiteral("100,0"),
        QStringLiteral("103,5"), QStringLiteral("107,2"), QStringLiteral("110,9"), QStringLiteral("114,8"),
        QStringLiteral("118,8"), QStringLiteral("123,0"), QStringLiteral("127,3"), QStringLiteral("131,8"),
        QStringLiteral("136,5"), QStringLiteral("141,3"), QStringLiteral("146,2"), QStringLiteral("151,4"),
        QStringLiteral("156,7"), QStringLiteral("162,2"), QStringLiteral("167,9"), QStringLiteral("173,8"),
        QStringLiteral("179,9"), QStringLiteral("186,2"), QStringLiteral("192,8"), QStringLiteral("203,5"),
        QStringLiteral("210,7"), QStringLiteral("218,1"), QStringLiteral("225,7"), QStringLiteral("233,6"),
        QStringLiteral("241,8"), QStringLiteral("250,3"), QStringLiteral("67,0"),  QStringLiteral("71,9"),
        QStringLiteral("74,4"),  QStringLiteral("77,0"),  QStringLiteral("79,9"),  QStringLiteral("82,5"),
        QStringLiteral("85,4"),  QStringLiteral("88,5"),  QStringLiteral("91,5"),  QStringLiteral("97,4"),
        QStringLiteral("69,4"),  QStringLiteral("159,8"), QStringLiteral("165,5"), QStringLiteral("171,3"),
        QStringLiteral("177,3"), QStringLiteral("183,5"), QStringLiteral("189,9"), QStringLiteral("196,6"),
        QStringLiteral("199,5"), QStringLiteral("206,5"), QStringLiteral("229,1"), QStringLiteral("254,1"),
    };
    return table;
}

// Index 0 is the "Нет" entry, so the codes count from 1: 023 is 1 and 047 is 8.
const QStringList& DcsTable() {
    static const QStringList table = [] {
        QStringList t{QStringLiteral("Нет")};
        static constexpr const char* kCodes[] = {
            "023", "025", "026", "031", "032", "036", "043", "047", "051", "054", "065", "071", "072", "073",
            "074", "114", "115", "116", "125", "131", "132", "134", "143", "152", "155", "156", "162", "165",
            "172", "174", "205", "223", "226", "243", "244", "245", "251", "261", "263", "265", "271", "306",
            "311", "315", "331", "343", "346", "351", "364", "365", "371", "411", "412", "413", "423", "431",
            "432", "445", "464", "465", "466", "503", "506", "516", "532", "546", "565", "606", "612", "624",
            "627", "631", "632", "654", "662", "664", "703", "712", "723", "731", "732", "734", "743", "754"};
        for (const char* code : kCodes) t << QLatin1String(code);
        return t;
    }();
    return table;
}

// Entry i - 1 holds the partner of DCS index i. The pairs are mutual: index 1 gives 8 and index 8
// gives 1. That lets one table serve both directions, so an edit must change both ends of a pair.
const std::array<std::uint8_t, kDcsPairCount>& DcsPairTable() {
    static constexpr std::array<std::uint8_t, kDcsPairCount> table = {
        8,  35, 59, 71, 9,  29, 58, 1,  5,  54, 41, 42, 36, 63, 30, 78, 24, 84, 50, 49, 66,
        32, 53, 17, 80, 40, 62, 37, 6,  15, 39, 22, 52, 48, 2,  13, 28, 81, 31, 26, 11, 12,
        76, 55, 60, 65, 69, 34, 20, 19, 82, 33, 23, 10, 44, 79, 64, 7,  3,  45, 75, 27, 14,
        57, 46, 21, 77, 72, 47, 73, 4,  68, 70, 83, 61, 43, 67, 16, 56, 25, 38, 51, 74, 18};
    return table;
}

namespace {
const QString& noneText() {
    static const QString text = QStringLiteral("Нет");
    return text;
}
}  // namespace

std::optional<std::uint8_t> ctcssByteOf(const QString& text) {
    if (text == noneText()) return kNoSquelchCode;
    const int index = CtcssTable().indexOf(text);
    // -1 means an unknown text; 0 is the "Нет" entry, already answered above.
    if (index <= 0) return std::nullopt;
    return static_cast<std::uint8_t>(index);
}

std::optional<std::uint8_t> dcsByteOf(const QString& text, std::uint8_t dcsPolarity) {
    if (text == noneText()) return kNoSquelchCode;
    const int index = DcsTable().indexOf(text);
    if (index <= 0) return std::nullopt;
    if (dcsPolarity == kDcsPolarityMinus) return static_cast<std::uint8_t>(index);
    // For 023, index 1, the byte is 1 with the minus polarity and 8 here.
    return DcsPairTable()[static_cast<std::size_t>(index - 1)];
}

// Byte 0 also reads as "Нет", from the table's first entry, though ctcssByteOf gives
// kNoSquelchCode for that text.
std::optional<QString> ctcssTextOf(std::uint8_t byte) {
    if (byte == kNoSquelchCode) return noneText();
    if (byte >= kCtcssCount) return std::nullopt;
    return CtcssTable()[byte];
}

std::optional<QString> dcsTextOf(std::uint8_t byte, std::uint8_t dcsPolarity) {
    if (byte == kNoSquelchCode) return noneText();
    if (byte >= kDcsCount) return std::nullopt;
    if (dcsPolarity == kDcsPolarityMinus) return DcsTable()[byte];
    // The pair table begins with index 1, so 0 has no partner and would index before its start.
    if (byte == 0) return std::nullopt;
    // Undoes dcsByteOf: byte 8 leads to index 1, which is 023 again.
    return DcsTable()[DcsPairTable()[byte - 1u]];
}
