// "Opros.txt": written after a block write, read back by "Восстановить".

#include "tuner/calibration/opros_file.h"

#include "support/test_env.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QFile>
#include <QRegularExpression>

using namespace tuner;

namespace {

// The values run from 7 to 238, so none wraps, none repeats and none equals the 0 of a fresh
// block. A dropped or swapped line would therefore show up in a comparison. Positions 13 to 17 are
// non-zero as well.
ParameterBlock sampleBlock() {
    ParameterBlock block;
    for (int p = 1; p <= kParameterCount; ++p) block[p] = static_cast<std::uint8_t>(p * 7);
    return block;
}

// A failed ASSERT here returns from this helper and not from the calling test, which goes on with
// the failure recorded. The file is flushed and closed when the QFile goes out of scope, so a
// caller can read it straight away.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every line is terminated, the last one too. Cases that need an unterminated or odd line append
// it by hand, as in lines(33) + "5".
QByteArray lines(int count, const QByteArray& line = "5") {
    QByteArray text;
    for (int i = 0; i < count; ++i) text += line + "\r\n";
    return text;
}

}  // namespace

TEST(CalibrationOpros, WritesThirtyFourDecimalLinesInTheConfigFolder) {
    ScopedConfigFolder config;
    ParameterBlock block;
    // A zero at the start, a small value next to it and 255 at the end fix the first and last
    // lines of the file, so both the order and the missing zero padding are checked.
    block[1] = 0;
    block[2] = 7;
    block[34] = 255;
    ASSERT_TRUE(writeOprosFile(block).ok());
    EXPECT_EQ(oprosFilePath(), config.file(QStringLiteral("Opros.txt")));
    QFile file(oprosFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("0\r\n7\r\n0\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n0\r\n255\r\n"));
    EXPECT_EQ(text.count("\r\n"), 34);
    // Equal counts of CRLF and LF mean that no line ends in a bare LF; 34 of them also mean that
    // the last line is terminated.
    EXPECT_EQ(text.count('\n'), 34);
}

TEST(CalibrationOpros, RestorePutsTheWrittenValuesBack) {
    ScopedConfigFolder config;
    const ParameterBlock written = sampleBlock();
    ASSERT_TRUE(writeOprosFile(written).ok());
    ParameterBlock block;
    ParameterTexts texts;
    ASSERT_TRUE(restoreParameters(block, texts).ok());
    // The whole block is compared, so the hidden positions 13 to 17 must survive the file too. A
    // block write to the station sends those as zero.
    EXPECT_EQ(block, written);
    EXPECT_EQ(texts[18], QString::number(written[18]));
    EXPECT_EQ(texts[1], QString::number(written[1]));
}

TEST(CalibrationOpros, ReadsLooseButWholeFiles) {
    struct Case {
        const char* name;
        QByteArray text;
        std::uint8_t first;
    } cases[] = {
        {"no final line end", lines(33) + "5", 5}, {"LF only", QByteArray("9\n").repeated(34), 9},
        {"blanks around", lines(34, "  12 "), 12}, {"lines after the 34th", lines(40, "3") + "junk\r\n", 3},
        {"low byte", lines(34, "300"), 44},        {"negative", lines(34, "-1"), 255},
    };
    for (const auto& c : cases) {
        ParameterBlock block;
        EXPECT_TRUE(parseOprosText(c.text, block).ok()) << c.name;
        // Checking both ends of the block shows that all 34 lines were counted and not just the
        // first one parsed.
        EXPECT_EQ(block[1], c.first) << c.name;
        EXPECT_EQ(block[34], c.first) << c.name;
    }
}

// A short or damaged file is refused as a whole: nothing of it reaches the
// block or the screen.
TEST(CalibrationOpros, RefusesShortOrDamagedFilesAndKeepsTheBlock) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* phrase;
    } cases[] = {
        {"empty", QByteArray(), "меньше 34 строк"},
        {"33 lines", lines(33), "меньше 34 строк"},
        {"blank line inside", lines(9) + "\r\n" + lines(24), "Строка 10"},
        {"word", lines(20) + "abc\r\n" + lines(13), "Строка 21"},
        {"blank last line", lines(33) + "\r\n", "Строка 34"},
        {"decimal", lines(33) + "1,5\r\n", "Строка 34"},
    };
    for (const auto& c : cases) {
        // The folder must be in place before oprosFilePath() is called, because the path is taken
        // from it. A new one for each case keeps files from carrying over.
        ScopedConfigFolder config;
        writeFile(oprosFilePath(), c.text);
        ParameterBlock block = sampleBlock();
        ParameterTexts texts;
        // This marker would be overwritten if the texts were refreshed before the file had been
        // checked in full.
        texts[1] = QStringLiteral("on screen");
        const auto restored = restoreParameters(block, texts);
        ASSERT_FALSE(restored) << c.name;
        const QString error = restored.error();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.phrase))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Opros.txt"))) << c.name;
        EXPECT_EQ(block, sampleBlock()) << c.name;
        EXPECT_EQ(texts[1], QStringLiteral("on screen")) << c.name;
    }
}

TEST(CalibrationOpros, MissingFileIsRefused) {
    ScopedConfigFolder config;
    ParameterBlock block = sampleBlock();
    ParameterTexts texts;
    const auto restored = restoreParameters(block, texts);
    ASSERT_FALSE(restored);
    const QString error = restored.error();
    EXPECT_TRUE(error.contains(QStringLiteral("Opros.txt")));
    // The error ends with the reason after a colon, in Russian, whatever language the system's own
    // message has.
    EXPECT_TRUE(error.endsWith(QStringLiteral(": нет такого файла или папки"))) << error.toStdString();
    EXPECT_EQ(block, sampleBlock());
}

TEST(CalibrationOpros, ReasonsAreInRussian) {
    ScopedConfigFolder config;
    ParameterBlock block = sampleBlock();
    const QString unreadable = config.root() + QStringLiteral("/Opros.txt");
    ASSERT_TRUE(writeOprosFile(block, unreadable).ok());
    // Read permission is removed after the write, since the file has to exist with good content
    // for the later read to fail on access alone.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    const QString folder = config.root();
    // The calls run while the array is being built, so the loop below just inspects finished
    // outcomes.
    const struct {
        const char* name;
        Result<> outcome;
    } cases[] = {
        {"a folder in place of the file", readOprosFile(block, folder)},
        {"write into a missing folder", writeOprosFile(block, folder + QStringLiteral("/no/Opros.txt"))},
        {"write over a folder", writeOprosFile(block, folder)},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.outcome) << c.name;
        // The text before the last ": " may hold a path with Latin letters, so just the part after
        // it is searched. Three Latin letters in a row there would point to an untranslated system
        // message.
        const QString reason = c.outcome.error().section(QStringLiteral(": "), -1);
        EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
            << c.name << ": " << c.outcome.error().toStdString();
    }
    if (::geteuid() != 0) {  // root reads anything
        const auto read = readOprosFile(block, unreadable);
        ASSERT_FALSE(read);
        EXPECT_TRUE(read.error().endsWith(QStringLiteral("нет прав доступа"))) << read.error().toStdString();
    }
}

TEST(CalibrationOpros, WriteFailureIsReported) {
    ScopedConfigFolder config;
    // The parent folder does not exist, and the write must report that with the full path and not
    // create the folder.
    const QString path = config.root() + QStringLiteral("/no-such-folder/Opros.txt");
    const auto written = writeOprosFile(sampleBlock(), path);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().contains(path));
}
