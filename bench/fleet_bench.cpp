// A 99-channel plan written (backup read, write, read-back verify) into one
// paced virtual station and then into four at once, one port each: the time
// for four against the time for one. The line is the limit of one station,
// so four cables should take the time of one. Then --repeat on one port:
// from connecting the next station to its verified end, against one read,
// one write and one verify read at the line's limit (the read that finds
// the station is its backup).

#include "programmer/editor/data_check.h"
#include "programmer/editor/table_builder.h"
#include "programmer/fleet/fleet_identifiers.h"
#include "programmer/fleet/fleet_write.h"
#include "programmer/link/link_transfer.h"
#include "programmer/plan/programmer_state.h"
#include "tools/virtual-station/virtual_station.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <memory>

namespace {

constexpr int kChannels = 99;

ProgrammerState checkedPlan() {
    ProgrammerState state;
    const auto ok = BuildChannelTable(QString::number(kChannels), QStringLiteral("145000"),
                                      QStringLiteral("25"), state.profile);
    state.table = ok->table;
    state.generalSettings = ok->settings;
    return state;
}

// The plan with the next identifier, checked and encoded, as a fleet run
// prepares each station.
Result<FleetJob> jobWithNextIdentifier(const ProgrammerState& plan, FleetIdentifiers& identifiers) {
    ProgrammerState station = plan;
    const QString id = *identifiers.take();
    station.generalSettings = settingsWithIdentifier(plan.generalSettings, id);
    const CheckOutcome check = RunDataCheck(station, {true});
    if (!check.passed) return Failure{check.message};
    return FleetJob{id, station.image};
}

struct Round {
    double seconds = 0;
    std::vector<double> perStation;
    int written = 0;
};

Round writeInto(int stationCount, const QTemporaryDir& dir, const ProgrammerState& plan) {
    std::vector<std::unique_ptr<vstation::VirtualStation>> stations;
    std::vector<FleetPort> ports;
    for (int i = 0; i < stationCount; ++i) {
        vstation::StationOptions o;
        o.linkPath = dir.filePath(QStringLiteral("station-%1-%2").arg(stationCount).arg(i));
        o.paced = true;
        o.tunerSide = false;
        stations.push_back(std::make_unique<vstation::VirtualStation>(o));
        vstation::StationMemory m = vstation::defaultStationMemory();
        m.serialNumber = {0x17, static_cast<std::uint8_t>(stationCount), static_cast<std::uint8_t>(i)};
        stations.back()->setMemory(m);
        if (const Result<> started = stations.back()->start(); !started)
            std::fprintf(stderr, "station: %s\n", started.error().toLocal8Bit().constData());
        ports.push_back({o.linkPath, o.linkPath});
    }
    auto identifiers = FleetIdentifiers::startingAt(QStringLiteral("0001"));
    Round round;
    FleetHandlers h;
    h.prepare = [&](int) { return jobWithNextIdentifier(plan, *identifiers); };
    h.finished = [&](const FleetStationEnd& end) {
        round.perStation.push_back(end.seconds);
        if (end.outcome.ok)
            ++round.written;
        else
            std::fprintf(stderr, "%s: %s\n", ports[end.port].name.toLocal8Bit().constData(),
                         end.outcome.failure.toUtf8().constData());
    };
    QElapsedTimer clock;
    clock.start();
    writeFleet(ports, h, FleetOptions{}, nullptr);
    round.seconds = clock.nsecsElapsed() / 1e9;
    for (auto& s : stations) s->stop();
    return round;
}

// One port with --repeat: the first station written, then taken off (it
// falls silent) and the next one connected; the seconds from that connect
// to the next station's verified end.
double repeatRound(const QTemporaryDir& dir, const ProgrammerState& plan) {
    vstation::StationOptions o;
    o.linkPath = dir.filePath(QStringLiteral("station-repeat"));
    o.paced = true;
    o.tunerSide = false;
    vstation::VirtualStation station(o);
    if (const Result<> started = station.start(); !started) {
        std::fprintf(stderr, "station: %s\n", started.error().toLocal8Bit().constData());
        return 0;
    }
    const std::vector<FleetPort> ports{{o.linkPath, o.linkPath}};
    auto identifiers = FleetIdentifiers::startingAt(QStringLiteral("0001"));
    std::atomic<bool> cancel{false};
    QElapsedTimer sinceConnect;
    double seconds = 0;
    int finished = 0;
    bool removed = false;
    FleetHandlers h;
    h.prepare = [&](int) { return jobWithNextIdentifier(plan, *identifiers); };
    h.waiting = [&](int, FleetWait wait) {
        if (wait == FleetWait::RemoveStation && !removed) {
            station.setFaults({.silent = true});
            removed = true;
        } else if (wait == FleetWait::ConnectStation && removed && !sinceConnect.isValid()) {
            vstation::StationMemory next = station.memory();  // a station holding 99 channels
            next.serialNumber = {0x17, 0x77, 0x02};
            station.setMemory(next);
            station.setFaults({});
            sinceConnect.start();
        }
    };
    h.finished = [&](const FleetStationEnd& end) {
        if (!end.outcome.ok) std::fprintf(stderr, "repeat: %s\n", end.outcome.failure.toUtf8().constData());
        if (++finished == 2) {
            seconds = sinceConnect.nsecsElapsed() / 1e9;
            cancel = true;
        }
        if (!end.outcome.ok) cancel = true;
    };
    FleetOptions options;
    options.repeat = true;
    writeFleet(ports, h, options, &cancel);
    station.stop();
    return finished == 2 ? seconds : 0;
}

// One read, one write and one verify read of the plan at the line's limit:
// the station's pacing of exactly the bytes they move.
double safeWriteLimit() {
    const int writeExchanges = 26 + 18 * kChannels;
    const int readBytes = 1 + 28 + 18 * kChannels;
    QElapsedTimer pause;
    pause.start();
    QThread::msleep(kPauseBeforeRecordsMs);
    const double pauseSeconds = pause.nsecsElapsed() / 1e9;
    const double writeLimit = vstation::measurePacing(2 * writeExchanges).count() / 1e9 + pauseSeconds;
    const double readLimit = vstation::measurePacing(readBytes).count() / 1e9;
    return readLimit + writeLimit + readLimit;
}

void print(const char* what, const Round& r) {
    std::printf("%s: %.3f s, written and verified %d;", what, r.seconds, r.written);
    for (double s : r.perStation) std::printf(" %.3f", s);
    std::printf(" s a station\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Backups and the check's scratch file go to the bench's own folders.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const ProgrammerState plan = checkedPlan();

    std::printf("channels: %d, each station: backup read, write, read-back verify at 1200 baud\n", kChannels);
    const Round one = writeInto(1, dir, plan);
    print("one station", one);
    const Round four = writeInto(4, dir, plan);
    print("four stations", four);
    if (one.written != 1 || four.written != 4) return 1;
    std::printf("fleet ratio: %.3f\n", four.seconds / one.seconds);
    const double repeat = repeatRound(dir, plan);
    if (repeat <= 0) return 1;
    const double limit = safeWriteLimit();
    std::printf("repeat: connected to verified %.3f s, limit of read + write + verify read %.3f s\n", repeat,
                limit);
    std::printf("repeat ratio: %.3f\n", repeat / limit);
    return 0;
}
