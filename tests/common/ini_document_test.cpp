/*
 * Checks how ini texts are looked up, changed and carried to a file and back. A document is made
 * from text, lines or bytes; lookups and writes work on it in memory, and it comes out again as
 * text or bytes with CR LF line ends. Saving encodes it as Windows-1251, so a save can fail on a
 * character that encoding lacks, and loading decodes it again. The file tests each work in a
 * temporary folder of their own.
 */
#include "common/cp1251.h"
#include "common/ini_document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(IniDocument, LooksUpWithoutRegardToCaseAndBlanks) {
    const auto doc = IniDocument::fromText(QStringLiteral(
        "Общие строки\r\n[ОБЩИЕ установки]\r\n  громкость  =  12 \r\nТон1=700\r\n[общие установки]\r\nТон1=800\r\n"));
    // The blanks around the key and around the value are both dropped: "  громкость  =  12 " is
    // found as "Громкость" and gives "12".
    EXPECT_EQ(doc.readString(QStringLiteral("Общие установки"), QStringLiteral("Громкость"), {}), QStringLiteral("12"));
    // The first matching section wins, even when a later one repeats the key.
    EXPECT_EQ(doc.readInteger(QStringLiteral("общие УСТАНОВКИ"), QStringLiteral("тон1"), 0), 700);
    // The key exists in other sections, but the section asked for does not, so the caller's
    // default comes back.
    EXPECT_EQ(doc.readString(QStringLiteral("Нет такой"), QStringLiteral("Тон1"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(doc.sectionExists(QStringLiteral("1")));
    EXPECT_TRUE(doc.sectionExists(QStringLiteral("общие установки")));
}

TEST(IniDocument, ReadsIntegersAsTheProfileFunctionsDo) {
    const auto doc = IniDocument::fromText(QStringLiteral("[A]\nd=258\nh=0x1F\nbad=12a\nempty=\nneg=-3\n"));
    // The default passed below is 5, which no row holds as a value, so a 5 can only be the
    // default. "12a" gives 5 and not 12: a value must be a number to its end. 0x1F is 1*16 + 15 =
    // 31.
    const struct { const char* key; int expected; } cases[] = {
        {"d", 258}, {"h", 31}, {"bad", 5}, {"empty", 5}, {"neg", -3}, {"missing", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(doc.readInteger(QStringLiteral("A"), QString::fromLatin1(c.key), 5), c.expected) << c.key;
}

TEST(IniDocument, WritesInPlaceAtSectionEndAndAtFileEnd) {
    auto doc = IniDocument::fromText(QStringLiteral("[Общие установки]\nТон1=700\nТип=5\n\n[2]\nx=1\n"));
    // An existing key is changed on its own line, and the section header keeps the spelling of the
    // file, not that of the caller.
    doc.writeString(QStringLiteral("общие установки"), QStringLiteral("Тип"), QStringLiteral("0"));
    // A new key goes after the last key of its section, before the blank line that parts it from
    // the next one.
    doc.writeString(QStringLiteral("Общие установки"), QStringLiteral("ТипВУ"), QStringLiteral("3"));
    // Section "1" is not there yet, so this write adds it at the end of the file; the next write
    // has to find it and go below, not start a second one.
    doc.writeString(QStringLiteral("1"), QStringLiteral("Номер"), QStringLiteral("1"));
    doc.writeString(QStringLiteral("1"), QStringLiteral("Rx"), QStringLiteral("150000"));
    EXPECT_EQ(doc.toText(), QStringLiteral("[Общие установки]\r\nТон1=700\r\nТип=0\r\nТипВУ=3\r\n\r\n[2]\r\nx=1\r\n"
                                           "[1]\r\nНомер=1\r\nRx=150000\r\n"));
    EXPECT_EQ(doc.readString(QStringLiteral("1"), QStringLiteral("rx"), {}), QStringLiteral("150000"));
}

TEST(IniDocument, FileRoundTripIsWindows1251WithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    auto doc = IniDocument::fromLines({QStringLiteral("[Общие установки]"), QStringLiteral("ВУ=-")});
    ASSERT_TRUE(saveIniFile(path, doc).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, *encodeCp1251(QStringLiteral("[Общие установки]\r\nВУ=-\r\n")));
    // The byte is also compared by its number, because the line above uses the program's own
    // encoder and would not notice a wrong table in it. The cast is needed where char is signed:
    // 0xCE would otherwise compare as -50.
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xCE);  // "О" in Windows-1251
    const auto loaded = loadIniFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->readString(QStringLiteral("ОБЩИЕ УСТАНОВКИ"), QStringLiteral("ву"), {}), QStringLiteral("-"));
}

TEST(IniDocument, SavedTwiceIsTheSameText) {
    // A line's own CR LF is the line end; a stray CR before it belongs to the
    // line, so saving what was loaded changes nothing.
    const struct { const char* name; QByteArray bytes; } cases[] = {
        {"CR before CR LF", "[l\r\r\r\n\xf3"},
        {"CR at the end", "[A]\r\nk=1\r"},
        {"lone LF and CR LF", "[A]\nk=1\r\nx=\r\r\n"},
    };
    for (const auto& c : cases) {
        const QByteArray once = *IniDocument::fromBytes(c.bytes).toBytes();
        // The first pass may change the bytes, since a lone LF becomes CR LF, so the second pass
        // is compared with the first and not with the input.
        EXPECT_EQ(*IniDocument::fromBytes(once).toBytes(), once) << c.name;
        // The lines must match those of the input: "x=\r\r\n" stays the line "x=" with one CR
        // after it, and only line ends may differ.
        EXPECT_EQ(IniDocument::fromBytes(once).lines(), IniDocument::fromBytes(c.bytes).lines()) << c.name;
    }
}

TEST(IniDocument, FailedSaveLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    ASSERT_TRUE(saveIniFile(path, IniDocument::fromLines({QStringLiteral("[A]"), QStringLiteral("k=1")})).ok());
    // A character outside Windows-1251 cannot be written: the old file stays.
    const auto result = saveIniFile(path, IniDocument::fromLines({QStringLiteral("[A]"), QStringLiteral("k=\u4e2d")}));
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_EQ(loadIniFile(path)->readString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("1"));
    // An unwritable folder gives a message, not a crash.
    EXPECT_FALSE(saveIniFile(dir.filePath(QStringLiteral("missing/dir/plan.ini")), IniDocument()).ok());
    // Neither of the two failed saves left another visible file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.ini")});
}
