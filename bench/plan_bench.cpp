// A 99-channel plan: load + check + encode against merely reading the file's
// bytes ("plan ratio"), the atomic save on its own, and the peak memory of
// `t17k image` on it.

#include "programmer/editor/data_check.h"
#include "programmer/editor/table_builder.h"
#include "programmer/plan/plan_file.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/station/image_streams.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times each call of f on its own and returns the middle sample in microseconds, so a few calls
// held up by the scheduler do not pull the result as they would a mean. An even count takes the
// upper of the two middle samples: 100 runs give index 50. runs must be at least 1, because an
// empty vector has no sample to return.
template <typename F>
double medianMicros(int runs, F&& f) {
    std::vector<double> t;
    t.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

QString t17kPath(int argc, char** argv) {
    if (argc > 1) return QString::fromLocal8Bit(argv[1]);
    // Without an argument the path starts from the real place of the running executable, not the
    // working directory: /b/bench/x leads to /b/bench/../cli/t17k.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).dir().filePath(QStringLiteral("../cli/t17k"));
}

// Peak resident memory in KiB of one child run, -1 when it did not run.
long childPeakKiB(const QString& program, const QString& plan) {
    // Converted before the fork, so the child only has to pass ready pointers to execl.
    const QByteArray prog = program.toLocal8Bit(), file = plan.toLocal8Bit();
    // Text still buffered in stdout would be copied into the child and come out a second time when
    // freopen flushes it there.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leaves through _exit, which skips the exit handlers and buffers inherited from
        // the bench. Both codes are non-zero, so the parent turns either failure into -1.
        if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
        execl(prog.constData(), prog.constData(), "image", file.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // A failed fork is tested first, since wait4 with pid -1 would wait for any child at all.
    // wait4 reports the usage of this one child, and Linux gives ru_maxrss in KiB.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("T17K_99.ini"));
    const QString saved = dir.filePath(QStringLiteral("saved.ini"));
    {
        auto ok = BuildChannelTable(QStringLiteral("99"), QStringLiteral("150000"), QStringLiteral("12,5"),
                                    kProfile144to174);
        if (!ok.ok() || !savePlanFile(plan, ok->table, ok->settings, 0, 0).ok()) {
            std::fprintf(stderr, "could not make the plan\n");
            return 1;
        }
    }
    const int runs = 1000;
    // Sizes from the timed work add up here and decide the exit status, so that work has a visible
    // result and cannot be optimised away.
    std::size_t sink = 0;
    bool allPassed = true;
    auto readBytes = [&] {
        QFile f(plan);
        f.open(QIODevice::ReadOnly);
        sink += static_cast<std::size_t>(f.readAll().size());
    };
    // What t17k image and "Чтение файла" + "Контроль" do with the plan.
    auto loadCheckEncode = [&] {
        ProgrammerState state;
        auto loaded = loadPlanFile(plan);
        // One failure keeps allPassed false for good, and later calls return right after loading.
        // Those shortened times are never printed, because main stops on the flag first.
        allPassed &= (loaded).ok();
        if (!allPassed) return;
        applyChannelPlan(std::move(loaded).value(), state);
        std::array<bool, 6> ticks{};
        // Just the tick at the plan's own module type is set; a type above 5 leaves all six clear
        // instead of writing past the array.
        if (state.ModuleType < ticks.size()) ticks[state.ModuleType] = true;
        allPassed &= RunDataCheck(state, ticks).passed;
        sink += writeStream(state.image).size();
    };
    // Both in turns, so that the machine's ups and downs fall on both alike.
    std::vector<double> readTimes, wholeTimes;
    for (int round = 0; round < 10; ++round) {
        // Each round adds the median of 100 calls, so ten rounds make up the 1000 runs.
        readTimes.push_back(medianMicros(runs / 10, readBytes));
        wholeTimes.push_back(medianMicros(runs / 10, loadCheckEncode));
    }
    std::sort(readTimes.begin(), readTimes.end());
    std::sort(wholeTimes.begin(), wholeTimes.end());
    const double readOnly = readTimes[readTimes.size() / 2];
    const double whole = wholeTimes[wholeTimes.size() / 2];
    if (!allPassed) {
        std::fprintf(stderr, "the plan did not pass\n");
        return 1;
    }
    // Kept outside the lambdas: the load measurement leaves the plan in it, and the check and the
    // save below work on that.
    ProgrammerState state;
    const double load = medianMicros(runs, [&] {
        auto loaded = loadPlanFile(plan);
        applyChannelPlan(std::move(loaded).value(), state);
    });
    const double check = medianMicros(runs, [&] {
        // The plan was saved with module type 0, so the first tick is the one that fits it.
        RunDataCheck(state, {true, false, false, false, false, false});
        sink += writeStream(state.image).size();
    });
    // The save flushes to the disk: its time is the disk's, measured on its own.
    const double save = medianMicros(runs, [&] {
        (void)savePlanFile(saved, state.table, state.generalSettings, state.BandCode, state.ModuleType);
    });
    std::printf("plan of 99 channels, %lld bytes (median of %d runs)\n",
                static_cast<long long>(QFileInfo(plan).size()), runs);
    std::printf("  read the file's bytes:            %10.1f us\n", readOnly);
    std::printf("  load + check + encode:            %10.1f us\n", whole);
    std::printf("    of which load %.1f us, check + encode %.1f us\n", load, check);
    std::printf("  atomic save (with fsync):         %10.1f us\n", save);
    std::printf("plan ratio: %.1f\n", whole / readOnly);

    const QString program = t17kPath(argc, argv);
    const long peak = childPeakKiB(program, plan);
    if (peak < 0)
        std::printf("  t17k image peak memory: not measured (%s did not run)\n", qPrintable(program));
    else
        std::printf("  t17k image peak memory (max RSS): %10ld KiB\n", peak);
    return sink == 0;
}
