// The station serves from a thread of its own: what a test or the program
// changes while it serves goes through the station's lock, and the serving
// thread calls only thread-safe library functions. Run under ThreadSanitizer
// by scripts/tsan.sh.

#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/serial_link.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace vstation;

namespace {

TunerState stateWithBlock(std::uint8_t value) {
    TunerState state = defaultTunerState();
    state.block.fill(value);
    return state;
}

}  // namespace

TEST(StationThreads, TuningSideChangesWhileTheStationServes) {
    testApplication();
    StationFixture station;
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    auto link = makeSerialLink();
    ASSERT_TRUE(link->open(station.link(), SerialSettings{})) << link->error().toStdString();

    // The tool reads the block again and again while the test swaps it:
    // every read is one of the two blocks, whole.
    station->tunerSide().setState(stateWithBlock(22));
    std::atomic<bool> reading{true};
    std::thread swapper([&] {
        for (std::uint8_t i = 0; reading; ++i) {
            station->tunerSide().setState(stateWithBlock(i % 2 ? 11 : 22));
            station->tunerSide().setHeader(i % 2 ? kDefaultTunerHeader : TunerHeader{1, 2, 3, 4, 5, 6, 7, 8});
            (void)station->tunerSide().state();
        }
    });
    int whole = 0;
    for (int read = 0; read < 40; ++read) {
        ASSERT_TRUE(link->sendByte(70));
        std::vector<std::uint8_t> block;
        while (block.size() < kTunerBlockSize)
            if (const auto b = link->waitByte(500)) block.push_back(*b);
            else break;
        ASSERT_EQ(block.size(), std::size_t{kTunerBlockSize});
        const bool same = std::all_of(block.begin(), block.end(), [&](std::uint8_t b) { return b == block[0]; });
        EXPECT_TRUE(same && (block[0] == 11 || block[0] == 22)) << "a torn block, starting " << int(block[0]);
        whole += same;
    }
    reading = false;
    swapper.join();
    EXPECT_EQ(whole, 40);

    station->tunerSide().setState(stateWithBlock(33));
    EXPECT_EQ(station->tunerSide().state().block[0], 33);
    EXPECT_EQ(station->tunerSide().valueAt(27), 33);
    EXPECT_EQ(station->tunerSide().completedBlockWrites(), 0);
}

TEST(StationThreads, TheStationCallsNoThreadUnsafeLibraryFunction) {
    // These keep their result in one buffer for the whole process; the
    // serving thread reopens the line after a drop and must not use them.
    static const QRegularExpression unsafe(QStringLiteral(
        "(?<![\\w:])(?:std::)?(strerror|localtime|gmtime|ctime|asctime|strtok|rand|getenv|setenv|readdir)\\s*\\("));
    const QDir folder(QStringLiteral(T17K_SOURCE_DIR "/tools/virtual-station"));
    const QStringList sources = folder.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
    ASSERT_FALSE(sources.isEmpty());
    for (const QString& name : sources) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
            const auto match = unsafe.match(code);
            EXPECT_FALSE(match.hasMatch()) << name.toStdString() << ":" << i + 1 << " calls "
                                           << match.captured(1).toStdString();
        }
    }
}

TEST(StationThreads, ALineThatCannotBeMadeSaysWhy) {
    testApplication();
    QTemporaryDir dir;
    StationOptions options;
    options.linkPath = dir.filePath(QStringLiteral("missing/line"));
    VirtualStation station(options);
    const Result<> started = station.start();
    const QString error = started.error();
    EXPECT_FALSE(started.ok());
    EXPECT_TRUE(error.contains(dir.filePath(QStringLiteral("missing/line")))) << error.toStdString();
    EXPECT_FALSE(error.section(QStringLiteral(": "), -1).trimmed().isEmpty()) << error.toStdString();
}
