// "Запись" (header + 34 bytes, each answered) and "Чтение" (read all, the
// tool's 200 ms rest, model query) against the virtual station paced at
// 1200 baud, as ratios to what the line itself needs for those exchanges:
// every byte sent and received takes 10 bits, plus the tool's own rests.

#include "common/options_file.h"
#include "tuner/calibration/block_write_header.h"
#include "tuner/calibration/calibration_transfers.h"
#include "tuner/link/tuner_link.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "tools/virtual-station/tuner_responder.h"
#include "tools/virtual-station/virtual_station.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 5;
constexpr int kPort = 2;

// What the line needs for a sequence when every reply comes, in ms.
double lineLimitMs(const tuner::LinkSequence& sequence) {
    int bytes = 0, restMs = 0;
    for (const auto& step : sequence) {
        switch (step.kind) {
            case tuner::LinkStep::Kind::Send:
            case tuner::LinkStep::Kind::SendArgument:
            case tuner::LinkStep::Kind::Reply:
                ++bytes;
                break;
            case tuner::LinkStep::Kind::Receive:
                bytes += step.value;
                break;
            case tuner::LinkStep::Kind::Pause:
                restMs += step.value;
                break;
        }
    }
    return bytes * 1000.0 * vstation::kBitsPerByte / vstation::kLineBaud + restMs;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

vstation::TunerBlock stationBlock(vstation::VirtualStation& station) {
    vstation::TunerBlock block{};
    station.withResponders([&](auto& responders) {
        for (auto& r : responders)
            if (auto* t = dynamic_cast<vstation::TunerResponder*>(r.get())) block = t->state().block;
    });
    return block;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());

    vstation::StationOptions options;
    options.linkPath = dir.filePath(QStringLiteral("station"));
    options.paced = true;
    vstation::VirtualStation station(options);
    QString error;
    if (!station.start(&error)) {
        std::fprintf(stderr, "station: %s\n", qPrintable(error));
        return 1;
    }
    IniDocument ini;
    ini.writeString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(kPort), station.linkPath());
    (void)saveIniFile(OptionsFile().path(), ini);

    tuner::TunerLink link;
    int lost = 0;
    link.setReplyLostHandler([&] { ++lost; });
    if (!link.OpenPort(kPort, &error) || !link.probe()) {
        std::fprintf(stderr, "no station on %s: %s\n", qPrintable(station.linkPath()), qPrintable(error));
        return 1;
    }

    const tuner::BlockWriteHeader header = tuner::readBlockWriteHeader();
    const tuner::LinkSequence write = tuner::blockWriteSequence(header, tuner::kParameterCount);
    const tuner::LinkSequence& readAll = tuner::readAllSequence();
    const tuner::LinkSequence& modelQuery = tuner::modelQuerySequence();
    const tuner::LinkSequence restBetween = {{tuner::LinkStep::Kind::Pause, tuner::kReadAllModelPauseMs}};

    std::vector<double> writeMs, readMs;
    bool allGood = true;
    for (int run = 0; run < kRuns; ++run) {
        tuner::ParameterBlock block;
        for (int p = 1; p <= tuner::kParameterCount; ++p) block[p] = static_cast<std::uint8_t>(p * 3 + run);
        const auto bytes = tuner::blockWriteBytes(block);

        auto start = Clock::now();
        const auto written = link.run(write, bytes, [](int) { return true; });
        writeMs.push_back(msSince(start));

        start = Clock::now();
        const auto read = link.run(readAll, {}, [](int) { return true; });
        link.pause(tuner::kReadAllModelPauseMs);
        const auto model = link.run(modelQuery, {}, [](int) { return false; });
        readMs.push_back(msSince(start));

        const auto held = stationBlock(station);
        const bool good =
            written.completed && read.completed && model.completed &&
            std::equal(held.begin(), held.end(), bytes.begin()) &&
            read.received == QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        allGood = allGood && good;
    }
    link.disconnect();
    station.stop();

    const double writeLimit = lineLimitMs(write);
    const double readLimit = lineLimitMs(readAll) + lineLimitMs(restBetween) + lineLimitMs(modelQuery);
    std::printf("block write: %.1f ms (median of %d), line limit %.1f ms\n", median(writeMs), kRuns,
                writeLimit);
    std::printf("block read: %.1f ms (median of %d), line limit %.1f ms (incl. %d ms rest)\n", median(readMs),
                kRuns, readLimit, tuner::kReadAllModelPauseMs);
    std::printf("block write ratio: %.3f\n", median(writeMs) / writeLimit);
    std::printf("block read ratio: %.3f\n", median(readMs) / readLimit);
    if (!allGood || lost > 0) {
        std::printf("exchanges incomplete or data wrong (%d replies lost)\n", lost);
        return 1;
    }
    return 0;
}
