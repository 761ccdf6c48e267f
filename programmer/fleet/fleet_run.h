#pragma once
// A fleet run: one checked plan into the stations on several ports, each
// station with its own identifier from the identifier source, its backup,
// write and read-back verify, its record and its test protocol. What is shown
// of it belongs to the caller (the command line's board, a window); the run
// only tells, on the caller's thread unless said otherwise.

#include "programmer/fleet/fleet_identifier_source.h"
#include "programmer/fleet/fleet_write.h"
#include "programmer/plan/programmer_state.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <vector>

struct FleetRunSettings {
    QString planPath;  // recorded with each station written
    std::vector<FleetPort> ports;
    QString protocolsFolder;  // empty: no protocols
    bool repeat = false;
    int presencePauseMs = 400;  // between two probes of a waiting port
};

// A station done, as the run keeps it.
struct FleetStationResult {
    FleetStationEnd end;
    QString port;  // as shown: "COM2", "/dev/ttyUSB3"
    QDateTime finishedAt;
    QString protocolPath;  // empty: none saved
    QString planText;      // the plan as it went into the station (its own Id_номер); empty without one
};

struct FleetRunView {
    std::function<void(int port, const QString& identifier)> identifier;
    std::function<void(int port, FleetWait)> waiting;
    // Made on the port's thread; its events arrive there.
    std::function<TransferEvents(int port)> stationEvents;
    std::function<void(const FleetStationResult&)> finished;
    // A line of its own: a protocol saved, a record that failed, a write cut short.
    std::function<void(const QString&)> note;
    std::function<void()> idle;  // at least ten times a second
};

struct FleetRunOutcome {
    std::vector<FleetStationResult> stations;  // in the order they were started
    int written = 0;                           // written and verified
    bool cancelled = false;
    bool fileFailed = false;  // a record or a protocol could not be saved
    // Every station written and verified, and every file saved.
    bool ok() const {
        return !stations.empty() && written == static_cast<int>(stations.size()) && !fileFailed && !cancelled;
    }
};

class FleetRun {
public:
    // plan: loaded and passed "Контроль" with its own identifier.
    FleetRun(FleetRunSettings settings, ProgrammerState plan, FleetIdentifierSource& identifiers,
             FleetRunView view);

    // Returns when every port is done (with repeat: once cancel is set).
    FleetRunOutcome run(const std::atomic<bool>* cancel,
                        const StationProtocolFactory& factory = openStationProtocol);

private:
    Result<FleetJob> prepare(int port);
    void finished(const FleetStationEnd& end);
    void recordSerial(const FleetPort& port, const FleetStationEnd& end);
    QString saveProtocol(const FleetStationEnd& end);
    void note(const QString& text);

    FleetRunSettings s_;
    ProgrammerState plan_;
    FleetIdentifierSource& identifiers_;
    FleetRunView view_;
    QString planIdentifier_;
    std::vector<ProgrammerState> states_;  // the plan each port's station is getting
    std::vector<int> started_;             // the start number of each port's station
    int nextStart_ = 0;
    std::map<int, FleetStationResult> done_;  // by start number
    FleetRunOutcome outcome_;
};

// The name a port is shown by: "COM2" for a port number ("2", "com2"), else as given.
QString fleetPortName(const FleetPort& port);
