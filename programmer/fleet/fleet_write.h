#pragma once
// One plan into many stations at once: one exchange a port, each on its own
// thread with its own serial link, so each station is written at the pace of
// a single write. The stations of the first batch start together, in port
// order; with repeat, each port then waits for its station to be changed (it
// stops answering, then a station with a serial number not written in this
// run answers) and writes the newcomer, until cancel is set.

#include "common/result.h"
#include "programmer/fleet/fleet_station_write.h"
#include "programmer/link/station_protocol.h"

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

struct FleetPort {
    QString name;    // as given: "1", "/dev/ttyUSB3"
    QString device;  // the device it stands for
};

// What one station gets: its own identifier and the image checked with it.
struct FleetJob {
    QString identifier;
    StationImage image;
};

// A station done: a row of the summary.
struct FleetStationEnd {
    int port = 0;  // index into the ports
    QString identifier;
    StationWriteOutcome outcome;
    double seconds = 0;
};

// What a port does between two stations.
enum class FleetWait {
    RemoveStation,   // the station written still answers
    ConnectStation,  // nothing answers
    ReadingSerial,   // a station answers: whose is it?
    SameStation,     // a station already written in this run answers
};

struct FleetHandlers {
    // On the caller's thread: the job for the next station of a port, in port
    // order for the first batch, then in the order stations are connected. A
    // failure is that station's failure and ends the port.
    std::function<Result<FleetJob>(int port)> prepare;
    // On the caller's thread: a station is done.
    std::function<void(const FleetStationEnd&)> finished;
    // On the caller's thread: no exchange runs any more (a batch ended).
    std::function<void()> batchEnded;
    // Made on the port's thread, whose gauge, indicator and phases it then
    // receives there.
    std::function<TransferEvents(int port)> stationEvents;
    // On the caller's thread, in order with finished: what a port waits for.
    std::function<void(int port, FleetWait)> waiting;
    // On the caller's thread, at least ten times a second while the run lasts.
    std::function<void()> idle;
};

struct FleetOptions {
    bool repeat = false;
    int presencePauseMs = 400;  // between two probes of a waiting port
};

// Returns when every port is done: after one station each, or with repeat
// once cancel is set (an exchange running then ends as cancelled).
void writeFleet(const std::vector<FleetPort>& ports, const FleetHandlers& handlers,
                const FleetOptions& options, const std::atomic<bool>* cancel,
                const StationProtocolFactory& factory = openStationProtocol);
