// t17k fleet: one plan into the stations on several ports at once, each
// station with its own identifier, backup, verify and protocol.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/fleet_board.h"
#include "cli/json_output.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "cli/port_choice.h"
#include "cli/programming_ledger.h"
#include "common/atomic_file.h"
#include "ledger/ledger_settings.h"
#include "programmer/fleet/fleet_identifiers.h"
#include "programmer/fleet/fleet_run.h"
#include "programmer/fleet/fleet_summary.h"
#include "programmer/fleet/ledger_identifier_source.h"
#include "programmer/plan/plan_file.h"

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <cerrno>
#include <map>
#include <optional>

namespace {

// An empty serial number or identifier shows as a dash, so a line such as "COM2 (170013, Id —)"
// keeps its shape when a station ended before that text was known.
QString shownText(const QString& text) {
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// The ports as given; two names for one device are refused.
std::optional<int> resolvePorts(const QStringList& given, std::vector<FleetPort>& ports) {
    std::map<QString, QString> seen;  // device as the system resolves it -> name given
    for (const QString& value : given) {
        const Result<QString> device = resolvePort(value);
        if (!device) {
            printErr(device.error());
            return 2;
        }
        // canonicalFilePath follows symbolic links, so a device path that is a link to the device
        // of --port 1 gives the same key as --port 1 and is refused. It returns an empty text for
        // a path that does not exist; the key is then the resolved path itself, or two different
        // absent devices would share one empty key.
        const QString canonical = QFileInfo(*device).canonicalFilePath();
        const QString key = canonical.isEmpty() ? *device : canonical;
        if (auto it = seen.find(key); it != seen.end()) {
            printErr(QStringLiteral(
                         "Порт %1 и порт %2 — одно и то же устройство %3: укажите каждую станцию один раз.")
                         .arg(it->second, value, *device));
            return 2;
        }
        seen[key] = value;
        // The order given on the command line is kept: the position in this list is what pairs a
        // port with its name on the board.
        ports.push_back({value, *device});
    }
    // No status means that the caller goes on; a status ends the command before anything is
    // opened.
    return std::nullopt;
}

// The stations whose write broke off: "COM2 (170013, Id 0004)".
QStringList toRewrite(const FleetRunOutcome& outcome) {
    QStringList list;
    // The choice goes by partialPlan(), not by ok, so a station that failed without a broken-off
    // write is not listed for rewriting.
    for (const FleetStationResult& station : outcome.stations)
        if (station.end.outcome.partialPlan())
            list << QStringLiteral("%1 (%2, Id %3)")
                        .arg(station.port, shownText(station.end.outcome.serial),
                             shownText(station.end.identifier));
    return list;
}

// The table has one row per station result, not per port: with --repeat one port can add several.
// The total in the count line is the number of results for the same reason. The rewrite line
// appears only when toRewrite finds a station.
void printSummary(const FleetRunOutcome& outcome) {
    printOut(QString());
    std::vector<FleetSummaryRow> rows;
    for (const FleetStationResult& station : outcome.stations)
        rows.push_back(fleetSummaryRow(station.end, station.port));
    for (const QString& line : fleetSummaryTable(rows)) printOut(line);
    printOut(fleetSummaryCount(outcome.written, static_cast<int>(outcome.stations.size())));
    const QStringList rewrite = toRewrite(outcome);
    if (!rewrite.isEmpty()) printOut(QStringLiteral("Перепишите: ") + rewrite.join(QStringLiteral(", ")));
}

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// VerifyEnd grows. NotRun leaves the switch and shares the last return with a value outside the
// enumeration.
const char* verifyName(VerifyEnd verify) {
    switch (verify) {
        case VerifyEnd::Passed:
            return "passed";
        case VerifyEnd::Differs:
            return "differs";
        case VerifyEnd::NotRun:
            break;
    }
    return "not run";
}

// The order matters: ok is tested first, so a station that was written counts as "written"
// whatever its end says. Only then is a cancelled transfer told apart from the other failures.
const char* outcomeName(const StationWriteOutcome& o) {
    if (o.ok) return "written";
    if (o.end == TransferEnd::Cancelled) return "cancelled";
    return "failed";
}

QJsonObject stationJson(const FleetStationResult& station) {
    const StationWriteOutcome& o = station.end.outcome;
    // The start is not stored but counted back from the finish: 75.5 seconds become 75500 ms, so a
    // finish at 10:01:15.500 gives a start at 10:00:00.000. The cast drops fractions of a
    // millisecond.
    const QDateTime started = station.finishedAt.addMSecs(-static_cast<qint64>(station.end.seconds * 1000));
    // The same keys are present for each station, so a reader of the JSON need not test for them:
    // an empty text becomes null. "message" is null for a written station even if failure holds a
    // text.
    return {{QStringLiteral("port"), station.port},
            {QStringLiteral("serial"), textOrNull(o.serial)},
            {QStringLiteral("identifier"), textOrNull(station.end.identifier)},
            {QStringLiteral("backup"), textOrNull(o.backupPath)},
            {QStringLiteral("verify"), QString::fromLatin1(verifyName(o.verify))},
            {QStringLiteral("outcome"), QString::fromLatin1(outcomeName(o))},
            {QStringLiteral("message"), textOrNull(o.ok ? QString() : o.failure)},
            {QStringLiteral("partialPlan"), o.partialPlan()},
            {QStringLiteral("protocol"), textOrNull(station.protocolPath)},
            {QStringLiteral("started"), started.toString(Qt::ISODateWithMs)},
            {QStringLiteral("finished"), station.finishedAt.toString(Qt::ISODateWithMs)},
            {QStringLiteral("seconds"), station.end.seconds}};
}

// The status is handed in rather than derived here, because runBoard may have raised it after the
// run when the serials export could not be saved. The document thus agrees with the exit status.
void printFleetJson(const FleetRunOutcome& outcome, int status) {
    QJsonArray stations;
    for (const FleetStationResult& station : outcome.stations) stations.append(stationJson(station));
    printJson({{QStringLiteral("status"), status},
               {QStringLiteral("rewrite"), QJsonArray::fromStringList(toRewrite(outcome))},
               {QStringLiteral("written"), outcome.written},
               {QStringLiteral("stations"), stations}});
}

// A station's line as it finishes: what became of it, in one line.
QString finishedLine(const FleetStationResult& station) {
    const FleetSummaryRow row = fleetSummaryRow(station.end, station.port);
    return QStringLiteral("%1  %2  Id %3: %4, %5")
        .arg(row.port, row.serial, row.identifier, row.result, row.time);
}

// Runs the stations and turns the outcome into output and an exit status. The run reports through
// the callbacks of view; the board shows them at once, while the summary or the JSON waits for the
// end.
int runBoard(FleetRunSettings settings, ProgrammerState plan, LedgerIdentifierSource& identifiers,
             const QString& serialsPath, bool json) {
    // Copied now because settings is moved into the run below, while the finished callback still
    // needs the path during the run.
    const QString planPath = settings.planPath;
    // Must outlive the run: its cancel flag is passed to run(), and afterwards it supplies the
    // exit status and the signal name for an interrupted run.
    const TransferSignals stops;
    QStringList names;
    // Built in the order of settings.ports, since the callbacks address a board line by port
    // number; also done before settings is moved away.
    for (const FleetPort& port : settings.ports) names << fleetPortName(port);
    // The test is on stderr, where the board is drawn, so redirecting stdout to a file leaves the
    // redrawn board in place.
    FleetTerminalBoard board(names, ::isatty(STDERR_FILENO) == 1);
    FleetRunView view;
    // The callbacks hold references to locals of this function. board and planPath are declared
    // before run and so are destroyed after it, which keeps those references valid for as long as
    // the run exists.
    view.identifier = [&](int port, const QString& id) { board.identifier(port, id); };
    view.waiting = [&](int port, FleetWait wait) { board.waiting(port, wait); };
    view.stationEvents = [&](int port) { return board.events(port); };
    view.finished = [&](const FleetStationResult& station) {
        const StationWriteOutcome& o = station.end.outcome;
        board.done(station.end.port, fleetSummaryRow(station.end, station.port).result, o.ok);
        board.note(finishedLine(station));
        // A failed station is recorded too, once its write had begun or a backup had been saved. A
        // station that got to neither, for example one that did not answer, leaves no record.
        if (o.writeBegun || !o.report.backupPath.isEmpty())
            recordWrite(o.report, SafeWriteOptions{}, planPath, station.port, QStringLiteral("t17k fleet"),
                        station.planText);
    };
    view.note = [&](const QString& text) { board.note(text); };
    view.idle = [&] { board.refresh(); };
    FleetRun run(std::move(settings), std::move(plan), identifiers, std::move(view));
    const FleetRunOutcome outcome = run.run(stops.cancel());
    // Has to come before any further output, so that the messages and the summary go below the
    // board instead of into lines it would redraw.
    board.release();
    // Cancelling outranks the stations' results: even if all stations finished so far were
    // written, an interrupted run ends with the signal's status. Otherwise it is 0 when the
    // outcome is ok and 1 when not.
    int status = outcome.cancelled ? stops.exitStatus() : outcome.ok() ? 0 : 1;
    // The export is also written after a failed or interrupted run, as the stations written until
    // then already carry their identifiers.
    if (!serialsPath.isEmpty()) {
        if (const Result<> saved = saveFileAtomically(serialsPath, serialsExport(identifiers.written()));
            !saved) {
            printErr(
                QStringLiteral("Список серийных номеров %1 не сохранен: %2").arg(serialsPath, saved.error()));
            // A failed export turns success into 1 but leaves a status that already tells of a
            // failure or a signal.
            if (status == 0) status = 1;
        }
    }
    if (json)
        printFleetJson(outcome, status);
    else
        printSummary(outcome);
    if (outcome.cancelled)
        printErr(QStringLiteral("t17k: прервано (%1), порты закрыты")
                     .arg(QString::fromLatin1(stops.signalName())));
    return status;
}

}  // namespace

// Collects the options and checks the ports, the identifier source, the output paths and the plan,
// in that order, before runBoard starts the first exchange. A mistake in one argument therefore
// stops the command while all stations are still untouched.
int runFleet(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("fleet"),
        QStringLiteral("PLAN.ini --port N|DEVICE... [--id-from NNNN] [--serials FILE.csv] [--protocols "
                       "FOLDER] [--repeat] [--json]"),
        QStringLiteral("Writes one plan into the stations on all the given ports at the same time, one\n"
                       "exchange a port. Each station is written as t17k write does: read first and its\n"
                       "plan kept as a backup in $XDG_DATA_HOME/sorvel-t17k/backups, then written, then\n"
                       "read back and compared.\n"
                       "--id-from gives each station its own \"Id_номер\", the smallest one from NNNN\n"
                       "on that the workshop ledger holds free, taken before the station's first byte\n"
                       "(given back only when no byte of the write reached the station); --serials\n"
                       "exports serial number, identifier, time, port and plan of each station written\n"
                       "in this run (\";\", UTF-8 with a byte order mark) after the run; --protocols saves "
                       "each station's test protocol there,\n"
                       "named by the serial number read. With --repeat each port then waits for its\n"
                       "station to be changed and writes the next one, until Ctrl+C; the read that\n"
                       "finds the new station is its backup.\n"
                       "stderr shows a line a port (on a terminal a board that fits it) and a line a\n"
                       "station as it finishes; the summary goes to stdout once, at the end."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    cl.addValue({QStringLiteral("port")}, QStringLiteral("N|DEVICE"),
                QStringLiteral("A port number 1..7 (COM1..COM7) or a device path; once a station."));
    cl.addValue({QStringLiteral("id-from")}, QStringLiteral("NNNN"),
                QStringLiteral("The first identifier, four digits (0001)."));
    cl.addValue({QStringLiteral("serials")}, QStringLiteral("FILE.csv"),
                QStringLiteral("The export of this run's serial numbers and identifiers."));
    cl.addValue({QStringLiteral("protocols")}, QStringLiteral("FOLDER"),
                QStringLiteral("Where each station's test protocol goes."));
    cl.addFlag({QStringLiteral("repeat")}, QStringLiteral("Go on with the next stations until Ctrl+C."));
    addJsonOption(cl);
    if (auto status = cl.parse(args, 1, 1)) return *status;
    if (auto status = cl.require(QStringLiteral("port"))) return *status;

    FleetRunSettings settings;
    settings.planPath = cl.argument(0);
    settings.repeat = cl.isSet(QStringLiteral("repeat"));
    settings.protocolsFolder = cl.value(QStringLiteral("protocols"));
    if (auto status = resolvePorts(cl.values(QStringLiteral("port")), settings.ports)) return *status;
    auto identifiers =
        LedgerIdentifierSource::open(cl.value(QStringLiteral("id-from")), ledger::readLedgerSettings());
    if (!identifiers) {
        printErr(identifiers.error());
        return 2;
    }
    const QString serialsPath = cl.value(QStringLiteral("serials"));
    // Tested before the run, because a path that cannot be used would otherwise show only after
    // the stations are written.
    if (!serialsPath.isEmpty())
        if (const Result<> usable = checkExportPath(serialsPath); !usable) {
            printErr(usable.error());
            return 2;
        }
    // mkpath also succeeds for a folder that exists, so the access test is still needed. Creating
    // a file in a folder takes both write and search permission, hence W_OK together with X_OK.
    if (!settings.protocolsFolder.isEmpty() &&
        (!QDir().mkpath(settings.protocolsFolder) ||
         ::access(QFile::encodeName(settings.protocolsFolder).constData(), W_OK | X_OK) != 0)) {
        printErr(QStringLiteral("Не удалось создать папку протоколов %1").arg(settings.protocolsFolder));
        return 2;
    }
    // All the devices are tested before the first is used, so one missing or forbidden port does
    // not leave the others half way through a run.
    for (const FleetPort& port : settings.ports)
        if (::access(QFile::encodeName(port.device).constData(), R_OK | W_OK) != 0) {
            printErr(QStringLiteral("Порт %1 (%2) не открыть: %3")
                         .arg(port.name, port.device, fileErrorReason(errno)));
            return 2;
        }

    ProgrammerState plan;
    CheckOutcome check;
    // Only code 1 brings a message to print here, and only then does --json get a document. It has
    // "status", "written" and an empty "stations" as after a run, with "message" added; other
    // codes are passed on as they are.
    if (const int code = loadAndCheckPlan(settings.planPath, plan, check); code != 0) {
        if (code == 1) printErr(check.message);
        if (code == 1 && cl.isSet(QStringLiteral("json")))
            printJson({{QStringLiteral("status"), code},
                       {QStringLiteral("written"), 0},
                       {QStringLiteral("stations"), QJsonArray()},
                       {QStringLiteral("message"), check.message}});
        return code;
    }
    // The identifier source goes by reference and stays alive in this function until runBoard
    // returns; settings and plan are handed over.
    return runBoard(std::move(settings), std::move(plan), **identifiers, serialsPath,
                    cl.isSet(QStringLiteral("json")));
}
