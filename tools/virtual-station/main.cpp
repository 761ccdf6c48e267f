// t17k-station: a Сорвел station on a pseudo-terminal, for trying the programs
// without hardware.

#include "station_faults.h"
#include "virtual_station.h"

#include <pthread.h>
#include <QString>
#include <csignal>
#include <cstdio>

namespace {

// Gives exit code 2 for a wrong command line, while main returns 1 when the station itself fails.
// With a null reason only the usage text is printed, and --help then returns 0 by itself.
int usage(const char* why) {
    if (why) std::fprintf(stderr, "t17k-station: %s\n", why);
    std::fprintf(stderr,
                 "usage: t17k-station --link PATH [--state FILE] [--unpaced]\n"
                 "                    [--fault "
                 "silent|stop-after=N|late=MS|bad-image[=COUNT]|drop-after=N|corrupt=N|unknown=B]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    vstation::StationOptions options;
    vstation::Faults faults;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Steps i past the value it takes. As the last argument an option gets an empty string, so
        // a bare --link ends at the check for a missing path below.
        auto next = [&]() -> QString { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
        if (arg == QLatin1String("--link"))
            options.linkPath = next();
        else if (arg == QLatin1String("--state"))
            options.statePath = next();
        else if (arg == QLatin1String("--unpaced"))
            options.paced = false;
        else if (arg == QLatin1String("--fault")) {
            // Repeated --fault options add up in the one set.
            if (const Result<> added = vstation::addFault(next(), faults); !added)
                return usage(added.error().toLocal8Bit().constData());
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            usage(nullptr);
            return 0;
        } else
            return usage(("unknown argument " + arg).toLocal8Bit().constData());
    }
    if (options.linkPath.isEmpty()) return usage("--link PATH is required");

    // The signals are taken by sigwait below, not by the serving thread.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    // Has to come before start(), because a new thread inherits the signal mask of its creator. A
    // signal left unblocked would end the process before the state is saved.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    vstation::VirtualStation station(options);
    station.setFaults(faults);
    if (const Result<> started = station.start(); !started) {
        std::fprintf(stderr, "t17k-station: %s\n", started.error().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", options.linkPath.toLocal8Bit().constData());
    // Output to a pipe is buffered, so without the flush a script waiting for the path would not
    // see it while the station runs.
    std::fflush(stdout);

    int signal = 0;
    sigwait(&ending, &signal);
    // Serving stops first, so that no exchange changes the image while it is saved.
    station.stop();
    if (const Result<> saved = station.saveState(); !saved) {
        std::fprintf(stderr, "t17k-station: %s\n", saved.error().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
