// t17k fleet: one plan into the stations on several ports at once, each
// station with its own identifier, backup, verify and protocol.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "cli/port_choice.h"
#include "programmer/link/fleet_identifiers.h"
#include "programmer/link/fleet_serials.h"
#include "programmer/link/fleet_summary.h"
#include "programmer/link/fleet_write.h"
#include "programmer/plan/general_settings.h"
#include "programmer/protocol/protocol_document.h"
#include "programmer/protocol/protocol_saving.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

namespace {

QString portName(const QString& given) {
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    return number.match(given).hasMatch() ? QStringLiteral("COM") + given : given;
}

const char* waitWord(FleetWait wait) {
    switch (wait) {
        case FleetWait::RemoveStation:
            return "снимите станцию, подключите следующую";
        case FleetWait::ConnectStation:
            return "ждет станцию";
        case FleetWait::ReadingSerial:
            return "станция подключена, чтение серийного номера";
        case FleetWait::SameStation:
            return "эта станция уже записана, подключите другую";
    }
    return "";
}

// One progress line a port on stderr: redrawn in place on a terminal,
// otherwise a plain line at each change of phase or state.
class FleetProgress {
public:
    explicit FleetProgress(const std::vector<FleetPort>& ports)
        : terminal_(::isatty(STDERR_FILENO) == 1), lines_(ports.size()) {
        for (const FleetPort& p : ports) names_ << portName(p.name);
    }

    TransferEvents events(int port) {
        TransferEvents e;
        e.phase = [this, port](const QString& phase) {
            update(
                port,
                [&](Line& l) {
                    l.state = phase;
                    l.gauge = 0;
                    l.indicator.clear();
                },
                true);
        };
        e.gauge = [this, port](int v) {
            update(
                port, [&](Line& l) { l.gauge = v; }, false);
        };
        e.indicator = [this, port](const QString& t) {
            update(
                port, [&](Line& l) { l.indicator = t; }, t == QString::fromUtf8(kIndicatorTimeOut));
        };
        e.notice = [this, port](const QString& t) {
            update(
                port, [&](Line& l) { l.state = t; }, true);
        };
        return e;
    }
    void identifier(int port, const QString& id) {
        update(
            port, [&](Line& l) { l.identifier = id; }, false);
    }
    void waiting(int port, FleetWait wait) {
        update(
            port,
            [&](Line& l) {
                l.state = QString::fromUtf8(waitWord(wait));
                l.gauge = -1;
                l.indicator.clear();
            },
            true);
    }
    void done(int port, const QString& result) {
        update(
            port,
            [&](Line& l) {
                l.state = result;
                l.gauge = -1;
                l.indicator.clear();
            },
            true);
    }

    // A line of its own above the board.
    void note(const QString& text) {
        std::lock_guard lock(mutex_);
        erase();
        printErr(text);
        draw();
    }
    // The board leaves the screen as it is; what follows is printed below it.
    void release() {
        std::lock_guard lock(mutex_);
        drawn_ = false;
    }

private:
    struct Line {
        QString identifier;
        QString state;
        int gauge = -1;  // -1: no bar
        QString indicator;
    };

    template <class F>
    void update(int port, F&& change, bool worthAPlainLine) {
        std::lock_guard lock(mutex_);
        change(lines_[static_cast<std::size_t>(port)]);
        if (terminal_)
            draw();
        else if (worthAPlainLine)
            printErr(text(port));
    }

    QString text(int port) const {
        const Line& l = lines_[static_cast<std::size_t>(port)];
        QString line = names_[port];
        if (!l.identifier.isEmpty()) line += QStringLiteral("  Id %1").arg(l.identifier);
        line += QStringLiteral(": ") + l.state;
        if (l.gauge >= 0 && terminal_) {
            const int filled = l.gauge * 20 / 100;
            line += QStringLiteral("  [%1%2] %3%")
                        .arg(QString(filled, QLatin1Char('#')), QString(20 - filled, QLatin1Char(' ')))
                        .arg(l.gauge, 3);
        }
        if (!l.indicator.isEmpty()) line += QStringLiteral("  ") + l.indicator;
        return line;
    }

    // A line wider than the terminal would wrap and throw the redraw off.
    static QString fitted(const QString& line) {
        struct winsize size {};
        if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < 10 || line.size() < size.ws_col)
            return line;
        return line.left(size.ws_col - 2) + QStringLiteral("…");
    }

    void draw() {
        if (!terminal_) return;
        QByteArray bytes;
        if (drawn_) bytes += QByteArray("\033[") + QByteArray::number(lines_.size()) + 'A';
        for (int i = 0; i < static_cast<int>(lines_.size()); ++i)
            bytes += "\r\033[2K" + fitted(text(i)).toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        std::fflush(stderr);
        drawn_ = true;
    }
    void erase() {
        if (!terminal_ || !drawn_) return;
        QByteArray bytes = QByteArray("\033[") + QByteArray::number(lines_.size()) + "A\r\033[J";
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        drawn_ = false;
    }

    const bool terminal_;
    std::mutex mutex_;
    std::vector<Line> lines_;
    QStringList names_;
    bool drawn_ = false;
};

struct FleetSettings {
    QString planPath;
    std::vector<FleetPort> ports;
    std::optional<FleetIdentifiers> identifiers;
    QString serialsPath;
    QString protocolsFolder;
    bool repeat = false;
};

// The ports as given; two names for one device are refused.
std::optional<int> resolvePorts(const QStringList& given, std::vector<FleetPort>& ports) {
    std::map<QString, QString> seen;  // device as the system resolves it -> name given
    for (const QString& value : given) {
        const PortChoice choice = resolvePort(value);
        if (choice.device.isEmpty()) {
            printErr(choice.error);
            return 2;
        }
        const QString canonical = QFileInfo(choice.device).canonicalFilePath();
        const QString key = canonical.isEmpty() ? choice.device : canonical;
        if (auto it = seen.find(key); it != seen.end()) {
            printErr(QStringLiteral(
                         "Порт %1 и порт %2 — одно и то же устройство %3: укажите каждую станцию один раз.")
                         .arg(it->second, value, choice.device));
            return 2;
        }
        seen[key] = value;
        ports.push_back({value, choice.device});
    }
    return std::nullopt;
}

class FleetRun {
public:
    FleetRun(FleetSettings settings, ProgrammerState plan, const TransferSignals& stops)
        : s_(std::move(settings)),
          plan_(std::move(plan)),
          stops_(stops),
          progress_(s_.ports),
          states_(s_.ports.size()),
          started_(s_.ports.size()) {
        planIdentifier_ = settingsDocument(plan_.generalSettings)
                              .readString(QString::fromUtf8(kGeneralSection), QStringLiteral("Id_номер"), {});
    }

    int run() {
        FleetHandlers h;
        h.prepare = [this](int port) { return prepare(port); };
        h.finished = [this](const FleetStationEnd& end) { finished(end); };
        h.batchEnded = [this] {
            if (s_.repeat) printSummary();
        };
        h.stationEvents = [this](int port) { return progress_.events(port); };
        h.waiting = [this](int port, FleetWait wait) { progress_.waiting(port, wait); };
        FleetOptions options;
        options.repeat = s_.repeat;
        writeFleet(s_.ports, h, options, stops_.cancel());
        if (rows_.size() != printedRows_) printSummary();
        return status();
    }

private:
    Result<FleetJob> prepare(int port) {
        started_[static_cast<std::size_t>(port)] = nextStart_++;
        ProgrammerState station = plan_;
        QString id = planIdentifier_;
        if (s_.identifiers) {
            const Result<QString> taken = s_.identifiers->take();
            if (!taken) return Failure{taken.error()};
            id = *taken;
            station.generalSettings = settingsWithIdentifier(plan_.generalSettings, id);
            const CheckOutcome check = RunDataCheck(station, moduleTicks(station.ModuleType));
            if (!check.passed) {
                s_.identifiers->giveBack(id);
                return Failure{check.message};
            }
        }
        progress_.identifier(port, id);
        states_[static_cast<std::size_t>(port)] = station;
        return FleetJob{id, station.image};
    }

    void finished(const FleetStationEnd& end) {
        const FleetPort& port = s_.ports[static_cast<std::size_t>(end.port)];
        const StationWriteOutcome& o = end.outcome;
        if (o.end == TransferEnd::Cancelled) cancelled_ = true;
        if (!o.written && s_.identifiers && !end.identifier.isEmpty())
            s_.identifiers->giveBack(end.identifier);
        FleetSummaryRow row = fleetSummaryRow(end, portName(port.name));
        progress_.done(end.port, row.result);
        if (o.ok) {
            ++written_;
            if (!s_.serialsPath.isEmpty()) recordSerial(port, end);
            if (!s_.protocolsFolder.isEmpty()) writeProtocol(end);
        } else if (o.writeBegun && !o.written && o.end == TransferEnd::Cancelled) {
            progress_.note(
                QStringLiteral(
                    "%1: запись прервана, станция может хранить часть нового плана: повторите запись.")
                    .arg(portName(port.name)));
        }
        rows_[started_[static_cast<std::size_t>(end.port)]] = std::move(row);
    }

    void recordSerial(const FleetPort& port, const FleetStationEnd& end) {
        const FleetSerialRecord record{
            end.outcome.serial, end.identifier,
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), port.name,
            QFileInfo(s_.planPath).absoluteFilePath()};
        if (const Result<> saved = appendSerialRecord(s_.serialsPath, record); !saved) {
            progress_.note(QStringLiteral("Серийный номер %1 не записан в %2: %3")
                               .arg(end.outcome.serial, s_.serialsPath, saved.error()));
            fileFailed_ = true;
        }
    }

    void writeProtocol(const FleetStationEnd& end) {
        ProgrammerState station = states_[static_cast<std::size_t>(end.port)];
        station.generalSettings = settingsWithSerial(station.generalSettings, end.outcome.serial);
        const ZipResult docx = protocolDocx(protocolInputFromState(station, end.outcome.serial));
        const SavedFile saved = docx.ok()
                                    ? saveNewProtocolFile(s_.protocolsFolder, end.outcome.serial, docx.bytes)
                                    : SavedFile{{}, docx.error};
        if (!saved.ok()) {
            progress_.note(
                QStringLiteral("Протокол станции %1 не сохранен: %2").arg(end.outcome.serial, saved.error));
            fileFailed_ = true;
            return;
        }
        progress_.note(QStringLiteral("Протокол сохранен: %1").arg(QDir::toNativeSeparators(saved.path)));
    }

    void printSummary() {
        progress_.release();
        printOut(QString());
        std::vector<FleetSummaryRow> rows;
        for (const auto& [start, row] : rows_) rows.push_back(row);
        for (const QString& line : fleetSummaryTable(rows)) printOut(line);
        printOut(fleetSummaryCount(written_, static_cast<int>(rows_.size())));
        flushOutput();
        printedRows_ = rows_.size();
    }

    int status() const {
        if (cancelled_) {
            printErr(QStringLiteral("t17k: прервано (%1), порты закрыты")
                         .arg(QString::fromLatin1(stops_.signalName())));
            return stops_.exitStatus();
        }
        return written_ == static_cast<int>(rows_.size()) && !fileFailed_ && !rows_.empty() ? 0 : 1;
    }

    FleetSettings s_;
    ProgrammerState plan_;
    const TransferSignals& stops_;
    QString planIdentifier_;
    FleetProgress progress_;
    std::vector<ProgrammerState> states_;  // the plan each port's station is getting
    std::vector<int> started_;             // the start number of each port's station
    int nextStart_ = 0;
    std::map<int, FleetSummaryRow> rows_;  // in the order the stations were started
    std::size_t printedRows_ = 0;
    int written_ = 0;
    bool cancelled_ = false;
    bool fileFailed_ = false;
};

}  // namespace

int runFleet(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("fleet"),
        QStringLiteral("PLAN.ini --port N|DEVICE... [--id-from 0001] [--serials FILE.csv] [--protocols "
                       "FOLDER] [--repeat]"),
        QStringLiteral("Writes one plan into the stations on all the given ports at the same time, one\n"
                       "exchange a port. Each station is written as t17k write does: read first and its\n"
                       "plan kept as a backup in $XDG_DATA_HOME/sorvel-t17k/backups, then written, then\n"
                       "read back and compared.\n"
                       "--id-from gives each station its own \"Id_номер\", counted up in port order and\n"
                       "then in the order stations are connected (a station that was not written gives\n"
                       "its number back); --serials appends serial number, identifier, time, port and\n"
                       "plan of each station written to a CSV file, and identifiers it already records\n"
                       "are not given again; --protocols saves each station's test protocol there,\n"
                       "named by the serial number read. With --repeat each port then waits for its\n"
                       "station to be changed and writes the next one, until Ctrl+C.\n"
                       "Exit status: 0 every station written and verified, 1 a station failed (the\n"
                       "others still finish) or the check refused the plan, 2 usage, file or port\n"
                       "error, 130/143 ended by Ctrl+C/SIGTERM during an exchange."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    cl.addValue({QStringLiteral("port")}, QStringLiteral("N|DEVICE"),
                QStringLiteral("A port number 1..7 (COM1..COM7) or a device path; once a station."));
    cl.addValue({QStringLiteral("id-from")}, QStringLiteral("NNNN"),
                QStringLiteral("The first identifier, four digits (0001)."));
    cl.addValue({QStringLiteral("serials")}, QStringLiteral("FILE.csv"),
                QStringLiteral("The record of serial numbers and identifiers (appended)."));
    cl.addValue({QStringLiteral("protocols")}, QStringLiteral("FOLDER"),
                QStringLiteral("Where each station's test protocol goes."));
    cl.addFlag({QStringLiteral("repeat")}, QStringLiteral("Go on with the next stations until Ctrl+C."));
    if (auto status = cl.parse(args, 1, 1)) return *status;
    if (!cl.isSet(QStringLiteral("port"))) {
        printErr(cl.usageLine());
        return 2;
    }

    FleetSettings settings;
    settings.planPath = cl.argument(0);
    settings.repeat = cl.isSet(QStringLiteral("repeat"));
    settings.serialsPath = cl.value(QStringLiteral("serials"));
    settings.protocolsFolder = cl.value(QStringLiteral("protocols"));
    if (auto status = resolvePorts(cl.values(QStringLiteral("port")), settings.ports)) return *status;
    if (cl.isSet(QStringLiteral("id-from"))) {
        auto identifiers = FleetIdentifiers::startingAt(cl.value(QStringLiteral("id-from")));
        if (!identifiers) {
            printErr(identifiers.error());
            return 2;
        }
        settings.identifiers = std::move(identifiers).value();
    }
    if (!settings.serialsPath.isEmpty()) {
        const Result<QStringList> recorded = recordedIdentifiers(settings.serialsPath);
        if (!recorded) {
            printErr(recorded.error());
            return 2;
        }
        if (settings.identifiers)
            for (const QString& id : *recorded) settings.identifiers->markUsed(id);
    }
    if (!settings.protocolsFolder.isEmpty() && !QDir().mkpath(settings.protocolsFolder)) {
        printErr(QStringLiteral("Не удалось создать папку протоколов %1").arg(settings.protocolsFolder));
        return 2;
    }

    ProgrammerState plan;
    CheckOutcome check;
    if (const int code = loadAndCheckPlan(settings.planPath, plan, check); code != 0) {
        if (code == 1) printErr(check.message);
        return code;
    }
    const TransferSignals stops;
    return FleetRun(std::move(settings), std::move(plan), stops).run();
}
