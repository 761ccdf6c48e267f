// A 99-channel plan written into and read from the paced virtual station,
// against the line's own limit measured in the same run: the station's
// pacing of exactly the bytes the exchange must move. Then the safe write
// (backup read, write, verify read) against the sum of the three limits.

#include "common/serial_link.h"
#include "programmer/editor/data_check.h"
#include "programmer/editor/table_builder.h"
#include "programmer/link/link_transfer.h"
#include "programmer/link/safe_write.h"
#include "programmer/plan/programmer_state.h"
#include "tools/virtual-station/virtual_station.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kChannels = 99;

StationImage checkedImage() {
    ProgrammerState state;
    const auto ok = BuildChannelTable(QString::number(kChannels), QStringLiteral("145000"),
                                      QStringLiteral("25"), state.profile);
    state.table = ok->table;
    state.generalSettings = ok->settings;
    std::array<bool, 6> ticks{true};
    const CheckOutcome check = RunDataCheck(state, ticks);
    if (!check.passed) std::fprintf(stderr, "check: %s\n", check.message.toUtf8().constData());
    return state.image;
}

double seconds(std::chrono::nanoseconds ns) {
    return ns.count() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    vstation::StationOptions options;
    options.linkPath = dir.filePath(QStringLiteral("station"));
    options.paced = true;
    vstation::VirtualStation station(options);
    if (const Result<> started = station.start(); !started) {
        std::fprintf(stderr, "station: %s\n", started.error().toLocal8Bit().constData());
        return 1;
    }
    const StationImage image = checkedImage();
    auto link = makeSerialLink();
    LineHistory history;  // as a protocol keeps it: the read follows the write's clean end

    QElapsedTimer clock;
    clock.start();
    const WriteResult written = writeImage(*link, station.linkPath(), image, {}, nullptr, &history);
    const double writeSeconds = clock.nsecsElapsed() / 1e9;
    if (written.end != TransferEnd::Done) {
        std::fprintf(stderr, "write did not finish\n");
        return 1;
    }

    clock.restart();
    const ReadResult read = readImage(*link, station.linkPath(), {}, nullptr, &history);
    const double readSeconds = clock.nsecsElapsed() / 1e9;
    if (read.end != TransferEnd::Done) {
        std::fprintf(stderr, "read did not finish: %s\n", read.message.toUtf8().constData());
        return 1;
    }

    // The station holds the 99 channels now: the backup and the verify read them.
    SafeWriteOptions safe;
    safe.backupFolder = dir.filePath(QStringLiteral("backups"));
    const auto protocol = openStationProtocol(station.linkPath());
    // Each phase's time, to show where any excess goes.
    std::vector<std::pair<QString, double>> phases;
    TransferEvents events;
    events.phase = [&](const QString& name) { phases.push_back({name, clock.nsecsElapsed() / 1e9}); };
    clock.restart();
    const SafeWriteReport verified = writeWithBackupAndVerify(*protocol, image, safe, events, nullptr);
    const double verifiedSeconds = clock.nsecsElapsed() / 1e9;
    if (!verified.ok()) {
        std::fprintf(stderr, "verified write did not finish: %s\n", verified.message.toUtf8().constData());
        return 1;
    }
    station.stop();

    // The limits: every exchange of a write is two bytes on the line (the
    // byte and its acknowledgement), plus the pause before the records; a
    // read is the command and the stream.
    const int writeExchanges = 26 + 18 * kChannels;
    const int readBytes = 1 + 28 + 18 * kChannels;
    QElapsedTimer pause;
    pause.start();
    QThread::msleep(kPauseBeforeRecordsMs);
    const double pauseSeconds = pause.nsecsElapsed() / 1e9;
    // An exchange on a freshly opened line first waits for it to be quiet
    // (kQuietLineMs), like the pause a part of the protocol: the write and the
    // backup read do; the read after the write and the safe write's write and
    // verify follow a clean end and go at once.
    const double quietSeconds = kQuietLineMs / 1e3;
    const double pacedWrite = seconds(vstation::measurePacing(2 * writeExchanges)) + pauseSeconds;
    const double pacedRead = seconds(vstation::measurePacing(readBytes));
    const double writeLimit = pacedWrite + quietSeconds;
    const double readLimit = pacedRead;
    const double byteSeconds = seconds(vstation::byteTime());

    std::printf("channels: %d, byte time %.3f ms (1200 baud, 8N1)\n", kChannels, byteSeconds * 1e3);
    std::printf("write: %d exchanges, measured %.3f s, limit %.3f s (nominal %.3f s)\n", writeExchanges,
                writeSeconds, writeLimit, 2 * writeExchanges * byteSeconds + kPauseBeforeRecordsMs / 1e3);
    std::printf("write ratio: %.3f\n", writeSeconds / writeLimit);
    std::printf("read: %d bytes, measured %.3f s, limit %.3f s (nominal %.3f s)\n", readBytes, readSeconds,
                readLimit, readBytes * byteSeconds);
    std::printf("read ratio: %.3f\n", readSeconds / readLimit);
    const double verifiedLimit = pacedRead + quietSeconds + pacedWrite + pacedRead;
    std::printf("verified write: backup read, write, verify read, measured %.3f s, limit %.3f s\n",
                verifiedSeconds, verifiedLimit);
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const double end = i + 1 < phases.size() ? phases[i + 1].second : verifiedSeconds;
        std::printf("  %s: %.3f s\n", phases[i].first.toUtf8().constData(), end - phases[i].second);
    }
    std::printf("verified write ratio: %.3f\n", verifiedSeconds / verifiedLimit);
    return 0;
}
