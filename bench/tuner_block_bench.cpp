// "Запись" (header + 34 bytes, each answered) and "Чтение" (read all, the
// tool's 200 ms rest, model query) against the virtual station paced at
// 1200 baud, as ratios to what the line itself needs for those exchanges:
// every byte sent and received takes 10 bits, plus the tool's own rests.
// Then the same two from the tuning window's buttons, with the longest time
// its thread went without handling events while they ran (the window stall).

#include "common/options_file.h"
#include "tuner/calibration/block_write_header.h"
#include "tuner/calibration/calibration_transfers.h"
#include "tuner/link/tuner_link.h"
#include "tuner/windows/tuning_window.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "common/user_dialogs.h"
#include "tools/virtual-station/tuner_responder.h"
#include "tools/virtual-station/virtual_station.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// An odd count, so the median is one real middle sample: index 2 of 5.
constexpr int kRuns = 5;
// The COM number under which main files the virtual station's path in the options file, and which
// it then opens.
constexpr int kPort = 2;

// What the line needs for a sequence when every reply comes, in ms.
double lineLimitMs(const tuner::LinkSequence& sequence) {
    // Sent bytes and single replies count one each, a Receive step counts its value in bytes, and
    // a Pause adds its value in milliseconds. Computing time in the tool or the station is left
    // out, so this is a lower bound to measure against.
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
    // At 10 bits a byte and 1200 baud a byte takes 8.33 ms, so 12 bytes and a 200 ms rest give 300
    // ms. The factor 1000.0 comes before the division and keeps it in floating point.
    return bytes * 1000.0 * vstation::kBitsPerByte / vstation::kLineBaud + restMs;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's samples keep their order; the vector must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

vstation::TunerBlock stationBlock(vstation::VirtualStation& station) {
    // Stays all zero when the station has no tuner responder. The block is copied out inside the
    // callback, so the caller holds no reference into the station.
    vstation::TunerBlock block{};
    station.withResponders([&](auto& responders) {
        for (auto& r : responders)
            if (auto* t = dynamic_cast<vstation::TunerResponder*>(r.get())) block = t->state().block;
    });
    return block;
}

// A window that shows nothing: every box is counted as a failure of the run.
class CountingDialogs final : public UserDialogs {
public:
    int messages = 0;
    void showMessage(const QString& text) override {
        ++messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    // Answered no and not added to messages, which counts only what showMessage receives.
    bool askYesNo(const QString&) override { return false; }
    void errorBeep() override {}
    void defaultBeep() override {}
    std::optional<QString> chooseSaveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> chooseOpenFile(const FileDialogRequest&) override { return std::nullopt; }
};

// The longest gaps between two turns of the window thread's event loop while
// `running` holds, seen by a timer that asks to run every millisecond: while
// the exchange runs, and in the turn that ends it (the window takes the
// result: screen, history record).
struct Stall {
    // Longest gap that ended with the exchange still running, in milliseconds.
    double exchangeMs = 0;
    // Longest gap that ended with the exchange already over.
    double finishMs = 0;
    double longest() const { return std::max(exchangeMs, finishMs); }
};

Stall longestStall(const std::function<bool()>& running) {
    QElapsedTimer clock;
    clock.start();
    // Counting starts at entry, so a delay before the first tick is a gap too.
    qint64 last = clock.nsecsElapsed();
    Stall stall;
    const auto gap = [&](bool stillRunning) {
        const qint64 now = clock.nsecsElapsed();
        // A gap is filed by the state at its end: ticks at 10 ms and 14 ms with the exchange still
        // running give exchangeMs 4, while the same gap ending after the exchange goes to
        // finishMs.
        double& longest = stillRunning ? stall.exchangeMs : stall.finishMs;
        longest = std::max(longest, (now - last) / 1e6);
        last = now;
    };
    // Declared after everything its slot refers to, so it is destroyed first and cannot tick into
    // dead variables. Its ticks also wake the waiting loop below, which then asks running() again.
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] { gap(running()); });
    beat.start();
    while (running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The turn that ends the exchange may leave the loop before another tick comes, so the stretch
    // since the last one is added by hand.
    gap(false);
    return stall;
}

struct WindowFigures {
    Stall stall;
    std::vector<double> writeMs, readMs;  // click to the window taking the result
    bool good = true;
};

// "Запись" and "Чтение" clicked in the real window, kRuns times each.
WindowFigures windowExchanges() {
    WindowFigures figures;
    // Declared before the window that is built on it, so it is destroyed after the window.
    CountingDialogs dialogs;
    tuner::TForm1 window(dialogs);
    window.show();
    const auto busy = [&] { return !window.lineIdle(); };
    // The caller takes the time before the click, so the work done inside the click itself is part
    // of the sample. The stall figures keep the worst case over the writes and reads together.
    const auto measure = [&](std::vector<double>& times, Clock::time_point clicked) {
        const Stall stall = longestStall(busy);
        times.push_back(msSince(clicked));
        figures.stall.exchangeMs = std::max(figures.stall.exchangeMs, stall.exchangeMs);
        figures.stall.finishMs = std::max(figures.stall.finishMs, stall.finishMs);
    };
    window.BitBtn9->click();
    // Used only to keep the event loop turning until the line is idle; the stall of connecting is
    // dropped and does not enter the figures.
    longestStall(busy);
    if (!window.isConnected()) {
        std::fprintf(stderr, "the window did not connect\n");
        figures.good = false;
        return figures;
    }
    for (int run = 0; run < kRuns; ++run) {
        // The texts move up by one each run, field 18 from 18 to 22 over the five runs, so no
        // write repeats the values of the one before.
        for (int p = 18; p <= 34; ++p) window.valueField(p)->setText(QString::number(p + run));
        auto clicked = Clock::now();
        window.BitBtn1->click();
        measure(figures.writeMs, clicked);
        clicked = Clock::now();
        window.BitBtn2->click();
        measure(figures.readMs, clicked);
        // Cancelled so that nothing it still has pending falls into the next run's timing.
        window.readbackTimer().cancel();
    }
    // Judged before BitBtn10 is clicked, so what that click does to the buttons or the message
    // count has no effect on the verdict.
    figures.good = dialogs.messages == 0 && window.BitBtn1->isEnabled() && window.BitBtn2->isEnabled();
    window.BitBtn10->click();
    // Waits for the line to go idle before the window is destroyed on return.
    longestStall(busy);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before the options file is written, so the bench's port entry goes into the temporary
    // folder and leaves the user's own settings alone.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());  // the history file of the window's records

    vstation::StationOptions options;
    options.linkPath = dir.filePath(QStringLiteral("station"));
    options.paced = true;
    vstation::VirtualStation station(options);
    if (const Result<> started = station.start(); !started) {
        std::fprintf(stderr, "station: %s\n", qPrintable(started.error()));
        return 1;
    }
    IniDocument ini;
    // The entry COM2 leads to the station's path. It has to be saved before OpenPort is called
    // with that number.
    ini.writeString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(kPort), station.linkPath());
    (void)saveIniFile(OptionsFile().path(), ini);

    tuner::TunerLink link;
    QString error;
    int lost = 0;
    // Counts lost replies on this link from the probe onwards. Any loss fails the bench at the
    // end, even if each sequence completed; the window's own exchanges are judged separately.
    link.setReplyLostHandler([&] { ++lost; });
    const auto opened = link.OpenPort(kPort);
    if (!opened || !link.probe()) {
        std::fprintf(stderr, "no station on %s: %s\n", qPrintable(station.linkPath()),
                     qPrintable(opened.error()));
        return 1;
    }

    const tuner::BlockWriteHeader header = tuner::readBlockWriteHeader();
    const tuner::LinkSequence write = tuner::blockWriteSequence(header, tuner::kParameterCount);
    const tuner::LinkSequence& readAll = tuner::readAllSequence();
    const tuner::LinkSequence& modelQuery = tuner::modelQuerySequence();
    // The rest as a sequence of one step, so that lineLimitMs counts it just as it counts the
    // exchanges.
    const tuner::LinkSequence restBetween = {{tuner::LinkStep::Kind::Pause, tuner::kReadAllModelPauseMs}};

    std::vector<double> writeMs, readMs;
    bool allGood = true;
    for (int run = 0; run < kRuns; ++run) {
        tuner::ParameterBlock block;
        // Parameters are numbered from 1. The values shift with the run, parameter 1 going from 3
        // to 7, so a block left over from the run before cannot pass the comparison.
        for (int p = 1; p <= tuner::kParameterCount; ++p) block[p] = static_cast<std::uint8_t>(p * 3 + run);
        const auto bytes = tuner::blockWriteBytes(block);

        auto start = Clock::now();
        const auto written = link.run(write, bytes, [](int) { return true; });
        writeMs.push_back(msSince(start));

        start = Clock::now();
        const auto read = link.run(readAll, {}, [](int) { return true; });
        // The rest is inside the measured time and equally inside readLimit, so it does not by
        // itself raise the ratio.
        link.pause(tuner::kReadAllModelPauseMs);
        const auto model = link.run(modelQuery, {}, [](int) { return false; });
        readMs.push_back(msSince(start));

        // Fetched after both times are stored, so checking the data costs the figures nothing.
        const auto held = stationBlock(station);
        // The sent bytes are compared twice: with the station's own memory, which shows what the
        // write did, and with the bytes read back, which shows what the read delivered.
        const bool good =
            written.completed && read.completed && model.completed &&
            std::equal(held.begin(), held.end(), bytes.begin()) &&
            read.received == QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        allGood = allGood && good;
    }
    // The link lets go of the line before the window connects to the same station.
    link.disconnect();
    const WindowFigures window = windowExchanges();
    station.stop();

    const double writeLimit = lineLimitMs(write);
    const double readLimit = lineLimitMs(readAll) + lineLimitMs(restBetween) + lineLimitMs(modelQuery);
    std::printf("block write: %.1f ms (median of %d), line limit %.1f ms\n", median(writeMs), kRuns,
                writeLimit);
    std::printf("block read: %.1f ms (median of %d), line limit %.1f ms (incl. %d ms rest)\n", median(readMs),
                kRuns, readLimit, tuner::kReadAllModelPauseMs);
    // A ratio of 1.000 means no time beyond the line's own need; 1.050 means five percent on top.
    std::printf("block write ratio: %.3f\n", median(writeMs) / writeLimit);
    std::printf("block read ratio: %.3f\n", median(readMs) / readLimit);
    std::printf("block write from the window: %.1f ms (median), ratio %.3f\n", median(window.writeMs),
                median(window.writeMs) / writeLimit);
    std::printf("block read from the window: %.1f ms (median), ratio %.3f\n", median(window.readMs),
                median(window.readMs) / readLimit);
    std::printf("tuner window stall: %.0f ms (longest, block writes and reads from the window)\n",
                window.stall.longest());
    std::printf(
        "  of it: %.1f ms during the exchanges, %.1f ms taking their results (screen, history record)\n",
        window.stall.exchangeMs, window.stall.finishMs);
    // Both verdicts come after the figures are printed, so a failed run still shows its times but
    // ends with status 1.
    if (!window.good) {
        std::printf("the window's exchanges did not end well\n");
        return 1;
    }
    if (!allGood || lost > 0) {
        std::printf("exchanges incomplete or data wrong (%d replies lost)\n", lost);
        return 1;
    }
    return 0;
}
