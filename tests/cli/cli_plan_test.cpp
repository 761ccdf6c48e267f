/*
 * Checks that a plan survives the way through the station's formats and that the command line
 * reports trouble with the right status on the right stream. Plans are built by makePlan, loaded
 * and checked into a ProgrammerState, and turned into two byte forms: writeStream for what goes to
 * the station and readStream for what comes back from it. The round trip is run in process for
 * each channel count and again through the real program at the smallest and largest count. The
 * remaining tests cover messages, statuses, hex input and how output files are replaced. Each test
 * has its own scratch folder.
 */
#include "cli/plan_session.h"
#include "common/cp1251.h"
#include "programmer/editor/data_check.h"
#include "programmer/editor/table_builder.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/plan_file.h"
#include "programmer/plan/station_read.h"
#include "programmer/station/image_streams.h"
#include "support/t17k_run.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// True only if the file opened and took all the bytes; a short write counts as a failure. The file
// is closed on return, so a program started afterwards sees the whole content.
bool writeBytes(const QString& path, const std::vector<std::uint8_t>& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// Gives the text form that image prints and decode --hex reads: bytes 0x0A and 0xFF become "0A FF"
// and a newline.
QString hexLine(const std::vector<std::uint8_t>& bytes) {
    QStringList parts;
    for (std::uint8_t b : bytes) parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(' ') + '\n';
}

// A plan of n channels made by "Ok" in the profile, with a module.
QString makePlan(const QString& path, const StationProfile& profile, int n) {
    // The step grows with the count and is written with a decimal comma: 2 channels give "12,5", 3
    // give "18,75".
    auto ok = BuildChannelTable(QString::number(n), QString::number(profile.lowerLimit),
                                QStringLiteral("%1").arg(6.25 * n).replace('.', ','), profile);
    if (!ok.ok()) return ok.error();
    // The edits go to the first and the last row, so n must be at least 1. With n = 1 both are the
    // same row, which then carries all three values.
    ok->table.rows[0][Column::DcsRx] = QStringLiteral("754");
    ok->table.rows[n - 1][Column::CtcTx] = QStringLiteral("254,1");
    ok->table.rows[n - 1][Column::Time] = QStringLiteral("15");
    // n % 6 takes the last argument through 0 to 5 as the count grows, so the loop over all counts
    // tries each of these values; 12 channels give 0.
    const Result<> saved =
        savePlanFile(path, ok->table, ok->settings, profile.bandCode, static_cast<std::uint8_t>(n % 6));
    return saved.ok() ? QString() : saved.error();
}

class CliPlan : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// plan -> check, image -> what the station sends back -> decode -> plan -> image:
// the same bytes, for every channel count in every profile. In process, through
// what the commands run ("check", "image" and "decode" are these calls and a
// print); TheProgramRunsTheSameChain runs the program itself at the edges.
TEST_F(CliPlan, EveryChannelCountInEveryProfileRoundTrips) {
    for (const StationProfile* profile : kProfiles) {
        for (int n = 1; n <= kMaxChannels; ++n) {
            SCOPED_TRACE(std::string(profile->caption) + " / " + std::to_string(n));
            // The same two file names serve every pass, so from the second pass on, saving the
            // plan and writing back.ini also have to replace a file that already exists.
            const QString plan = path(QStringLiteral("plan.ini"));
            ASSERT_EQ(makePlan(plan, *profile, n), QString());

            ProgrammerState state;
            CheckOutcome outcome;
            ASSERT_EQ(loadAndCheckPlan(plan, state, outcome), 0);
            ASSERT_EQ(outcome.message, QStringLiteral("Все данные введены верно."));
            const std::vector<std::uint8_t> image = writeStream(state.image);
            // A fixed part of 26 bytes and 18 for each channel: 44 bytes for one channel, 242 for
            // twelve.
            ASSERT_EQ(image.size(), static_cast<std::size_t>(26 + 18 * n));

            // Set after the image bytes were taken, so the last comparison also shows that a
            // serial number coming back from the station does not change the image of the decoded
            // plan. The third byte makes the number differ for each count.
            state.image.SerialNumber = {0x12, 0x34, static_cast<std::uint8_t>(n)};
            ProgrammerState decoded;
            ASSERT_TRUE(decodeReadStream(readStream(state.image), decoded).ok());
            const QString back = path(QStringLiteral("back.ini"));
            ASSERT_EQ(writePlanOutput(decoded, back, false), 0);

            // A fresh state, so nothing left over from the first load can make the images match.
            ProgrammerState again;
            ASSERT_EQ(loadAndCheckPlan(back, again, outcome), 0) << outcome.message.toStdString();
            ASSERT_EQ(writeStream(again.image), image);
        }
    }
}

TEST_F(CliPlan, TheProgramRunsTheSameChain) {
    for (const StationProfile* profile : kProfiles) {
        // Only the two edge counts are run here, because each pass starts the program four times.
        for (const int n : {1, kMaxChannels}) {
            SCOPED_TRACE(std::string(profile->caption) + " / " + std::to_string(n));
            const QString plan = path(QStringLiteral("plan.ini"));
            ASSERT_EQ(makePlan(plan, *profile, n), QString());
            ProgrammerState state;
            CheckOutcome outcome;
            ASSERT_EQ(loadAndCheckPlan(plan, state, outcome), 0);
            // The expected bytes come from the in-process calls; the program's hex text and its
            // raw file are both compared with them.
            const std::vector<std::uint8_t> image = writeStream(state.image);

            const CliRun checked = t17k({QStringLiteral("check"), plan});
            ASSERT_EQ(checked.code, 0) << checked.out.toStdString();
            ASSERT_EQ(checked.out, QStringLiteral("Все данные введены верно.\n"));

            const CliRun printed = t17k({QStringLiteral("image"), plan});
            ASSERT_EQ(printed.code, 0) << printed.err.toStdString();
            // Without -o the image is printed as hex text, while the run with -o further down
            // writes raw bytes.
            ASSERT_EQ(printed.out, hexLine(image));

            state.image.SerialNumber = {0x12, 0x34, static_cast<std::uint8_t>(n)};
            const QString dump = path(QStringLiteral("dump.bin"));
            ASSERT_TRUE(writeBytes(dump, readStream(state.image)));
            const QString back = path(QStringLiteral("back.ini"));
            const CliRun decoded = t17k({QStringLiteral("decode"), dump, QStringLiteral("-o"), back});
            ASSERT_EQ(decoded.code, 0) << decoded.err.toStdString();

            const QString raw = path(QStringLiteral("image.bin"));
            const CliRun again = t17k({QStringLiteral("image"), back, QStringLiteral("-o"), raw});
            ASSERT_EQ(again.code, 0) << again.err.toStdString();
            const QByteArray rawBytes = fileBytes(raw);
            // The range constructor turns each char into an unsigned byte, so a value such as 0xFF
            // compares as 255 even where char is signed.
            ASSERT_EQ(std::vector<std::uint8_t>(rawBytes.begin(), rawBytes.end()), image);
        }
    }
}

TEST_F(CliPlan, CheckPrintsTheProgramsMessages) {
    const QString plan = path(QStringLiteral("c.ini"));
    ASSERT_EQ(makePlan(plan, kProfile144to174, 12), QString());
    CliRun run = t17k({QStringLiteral("check"), plan});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, QStringLiteral("Все данные введены верно.\n"));

    // A plan with P_min 4 on channel 2 is refused with the check's message.
    auto loaded = (loadPlanFile(plan)).value();
    loaded.table.rows[1][Column::PowerMin] = QStringLiteral("4");
    // Saving does not run the check, so the refused value gets into the file and is found only
    // when the commands load it.
    ASSERT_TRUE(savePlanFile(plan, loaded.table, loaded.settingsLines, 0, 0).ok());
    run = t17k({QStringLiteral("check"), plan});
    // Status 1 stands for data that was read but refused; bad arguments and missing files end with
    // 2, as UsageAndFileErrors shows.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, QStringLiteral("Не желательно использовать в минимальной мощности 4 уровень\n"));
    run = t17k({QStringLiteral("image"), plan});
    EXPECT_EQ(run.code, 1);
    // For check the verdict is the output and goes to stdout. For image stdout is kept for the
    // bytes, so the same message goes to stderr and nothing is printed that could be taken for an
    // image.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, QStringLiteral("Не желательно использовать в минимальной мощности 4 уровень\n"));
}

TEST_F(CliPlan, ShippedSamplePlanPasses) {
    const QString sample = QStringLiteral(T17K_SOURCE_DIR "/docs/samples/T17K_12.ini");
    const CliRun run = t17k({QStringLiteral("check"), sample});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, QStringLiteral("Все данные введены верно.\n"));
    const auto plan = loadPlanFile(sample);
    ASSERT_TRUE((plan).ok());
    EXPECT_EQ((plan).value().table.rows.size(), 12u);
    EXPECT_EQ((plan).value().bandCode, 0);
}

TEST_F(CliPlan, DecodeToStdoutAndRefusals) {
    ProgrammerState state;
    ASSERT_EQ(makePlan(path(QStringLiteral("d.ini")), kProfile400to486, 2), QString());
    CheckOutcome outcome;
    ASSERT_EQ(loadAndCheckPlan(path(QStringLiteral("d.ini")), state, outcome), 0);
    std::vector<std::uint8_t> stream = readStream(state.image);
    const QString dump = path(QStringLiteral("d.bin"));
    ASSERT_TRUE(writeBytes(dump, stream));

    CliRun run = t17k({QStringLiteral("decode"), dump});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("[Общие установки]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Тип=3")));
    // The plan starts at the lower limit of its profile, so the first channel shows that limit
    // with two decimals after a comma.
    EXPECT_TRUE(lines.contains(QStringLiteral("Rx=400000,00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Id_номер=0001")));

    // The same as hex text.
    QFile hex(path(QStringLiteral("d.txt")));
    ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
    hex.write(hexLine(stream).toLatin1());
    hex.close();
    // The hex text holds the same bytes as the dump, so the printed plan must be identical to that
    // of the binary run.
    EXPECT_EQ(t17k({QStringLiteral("decode"), QStringLiteral("--hex"), hex.fileName()}).out, run.out);

    // Only the count byte is changed and the stream keeps its length for two channels. The decoder
    // has to refuse the value with status 1 and must not leave an output file behind.
    stream[readpos::ChannelCount] = 100;
    ASSERT_TRUE(writeBytes(dump, stream));
    run = t17k({QStringLiteral("decode"), dump, QStringLiteral("-o"), path(QStringLiteral("x.ini"))});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Станция передала данные вне допустимых значений")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("x.ini"))));
}

TEST_F(CliPlan, UsageAndFileErrors) {
    struct Case {
        QStringList args;
        int code;
    };
    // Never created, so commands given this path fail on the file and not on their arguments.
    const QString missing = path(QStringLiteral("missing.ini"));
    const Case cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"--help"}, 0},
        {{"check"}, 2},
        {{"check", missing}, 2},
        {{"check", "--help"}, 0},
        {{"image", missing}, 2},
        {{"image", "--help"}, 0},
        {{"image", "a.ini", "b.ini"}, 2},
        {{"decode"}, 2},
        {{"decode", missing}, 2},
        {{"decode", "--help"}, 0},
        {{"check", "--frobnicate", "a.ini"}, 2},
        {{"image", "a.ini", "-o"}, 2},
        {{"decode", "--hex", "--hex2", "a.bin"}, 2},
        {{"write", "a.ini"}, 2},
        {{"write", "a.ini", "--port"}, 2},
        {{"read", "stray", "--port", "1"}, 2},
        {{"protocol", "a.ini"}, 2},
        {{"write", "--help"}, 0},
        {{"read", "--help"}, 0},
        {{"protocol", "--help"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = t17k(c.args);
        EXPECT_EQ(run.code, c.code);
        // Help that was asked for is a result and goes to stdout; an error has to say something on
        // stderr. An empty stream fails the test even when the status is right.
        EXPECT_FALSE((c.code == 0 ? run.out : run.err).isEmpty());
    }
}

// A full disk under stdout is an error with a message, never a silent 0.
TEST_F(CliPlan, OutputThatCannotBeWrittenFails) {
    const QString plan = path(QStringLiteral("full.ini"));
    ASSERT_EQ(makePlan(plan, kProfile144to174, 3), QString());
    ProgrammerState state;
    CheckOutcome outcome;
    ASSERT_EQ(loadAndCheckPlan(plan, state, outcome), 0);
    const QString dump = path(QStringLiteral("full.bin"));
    ASSERT_TRUE(writeBytes(dump, readStream(state.image)));
    // The plan and the dump are both good, so a failure in these runs can come only from the
    // output.
    const QStringList commands[] = {{"check", plan}, {"image", plan}, {"decode", dump}};
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        // On Linux each write to /dev/full fails with "no space left on device". Output is often
        // buffered, so the error may show up only at the flush, and a program that does not check
        // that would end with 0. Only stdout is redirected; stderr stays readable for the message.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(T17K_PATH_T17K), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("не записан")));
    }
}

// "-o FILE" replaces the file in one step: the old file is never opened for
// writing (a hard link to it keeps the old bytes), so a killed run cannot
// leave it empty. A file with hard links is replaced only with --force.
TEST_F(CliPlan, ImageOutputReplacesTheFileWhole) {
    const QString plan = path(QStringLiteral("i.ini"));
    ASSERT_EQ(makePlan(plan, kProfile144to174, 2), QString());
    const QString out = path(QStringLiteral("image.bin"));
    const QString link = path(QStringLiteral("old.bin"));
    ASSERT_TRUE(writeBytes(out, {1, 2, 3}));
    // Both names now lead to one inode. Writing into the file in place would change the bytes
    // under both names, while a rename moves only the name out to a new inode and leaves link with
    // 1, 2, 3.
    ASSERT_EQ(::link(QFile::encodeName(out).constData(), QFile::encodeName(link).constData()), 0);
    const CliRun refused = t17k({QStringLiteral("image"), plan, QStringLiteral("-o"), out});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("жесткие ссылки"))) << refused.err.toStdString();
    // The refusal must come before anything is written.
    EXPECT_EQ(fileBytes(out), QByteArray("\x01\x02\x03", 3));
    const CliRun run = t17k({QStringLiteral("image"), plan, QStringLiteral("-o"), out, QStringLiteral("--force")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(fileBytes(out).size(), 26 + 2 * 18);
    EXPECT_EQ(fileBytes(link), QByteArray("\x01\x02\x03", 3));
}

// Only two hex digits make a pair.
TEST_F(CliPlan, HexPairsAreTwoDigits) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // A general number parser in base 16 would take "+F", "-1" and "0x1" as numbers, so these rows
    // catch a decoder that relies on one without checking the digits first. "F" and "100" have the
    // wrong length, "0G" has a bad digit, and "1 2" splits into two single digits.
    const Case cases[] = {{"+F", false},  {" f", false},  {"0f", true},  {"F", false},  {"-1", false},
                          {"0x1", false}, {"1 2", false}, {"0G", false}, {"100", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // One general block and one record, all but the tested first byte
        // from a sound image.
        ProgrammerState state;
        CheckOutcome outcome;
        const QString plan = path(QStringLiteral("h.ini"));
        ASSERT_EQ(makePlan(plan, kProfile144to174, 1), QString());
        ASSERT_EQ(loadAndCheckPlan(plan, state, outcome), 0);
        const std::vector<std::uint8_t> stream = readStream(state.image);
        QString text = QString::fromLatin1(c.text);
        // The tested text takes the place of byte 0 and the rest follows from byte 1, so an
        // accepted pair gives a stream of the right length. For "0f" the line starts with 0f and
        // the sound bytes come after it.
        text += ' ' + hexLine({stream.begin() + 1, stream.end()});
        QFile f(path(QStringLiteral("h.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
        f.close();
        const CliRun run = t17k({QStringLiteral("decode"), QStringLiteral("--hex"), f.fileName()});
        EXPECT_EQ(run.code == 0, c.accepted) << run.err.toStdString();
    }
}

}  // namespace
