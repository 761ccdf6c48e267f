/*
 * Drives one plan through writeFleet and keeps the books for each station. prepare gives a port's
 * next station its number and its own copy of the plan; finished settles that number, records the
 * serial, saves the protocol and files the result under the start number. states_ and started_
 * hold one slot a port, so a slot describes the station last prepared there until another takes
 * its place. run collects the results once writeFleet returns.
 */
#include "programmer/fleet/fleet_run.h"

#include "common/ini_document.h"
#include "programmer/editor/data_check.h"
#include "programmer/fleet/fleet_identifiers.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/plan_file.h"
#include "programmer/protocol/protocol_document.h"
#include "programmer/protocol/protocol_saving.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The module menu check marks a ModuleType stands for (none for 6 and up).
std::array<bool, 6> ticksOf(std::uint8_t moduleType) {
    std::array<bool, 6> ticks{};
    if (moduleType < ticks.size()) ticks[moduleType] = true;
    return ticks;
}

}  // namespace

QString fleetPortName(const FleetPort& port) {
    static const QRegularExpression number(QStringLiteral("^(?:com)?(\\d+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(port.name);
    return m.hasMatch() ? QStringLiteral("COM") + m.captured(1) : port.name;
}

FleetRun::FleetRun(FleetRunSettings settings, ProgrammerState plan, FleetIdentifierSource& identifiers,
                   FleetRunView view)
    : s_(std::move(settings)),
      plan_(std::move(plan)),
      identifiers_(identifiers),
      view_(std::move(view)),
      states_(s_.ports.size()),
      started_(s_.ports.size()) {
    // Stays empty when the plan has no such key. prepare falls back to it when the source hands
    // out an empty identifier.
    planIdentifier_ = settingsDocument(plan_.generalSettings)
                          .readString(QString::fromUtf8(kGeneralSection), QStringLiteral("Id_номер"), {});
}

FleetRunOutcome FleetRun::run(const std::atomic<bool>* cancel, const StationProtocolFactory& factory) {
    FleetHandlers h;
    h.prepare = [this](int port) { return prepare(port); };
    h.finished = [this](const FleetStationEnd& end) { finished(end); };
    h.stationEvents = view_.stationEvents;
    h.waiting = view_.waiting;
    h.idle = view_.idle;
    FleetOptions options;
    options.repeat = s_.repeat;
    options.presencePauseMs = s_.presencePauseMs;
    writeFleet(s_.ports, h, options, cancel, factory);
    // The map is ordered by start number, so a station started second but done first still comes
    // out second.
    for (auto& [start, station] : done_) outcome_.stations.push_back(std::move(station));
    return outcome_;
}

Result<FleetJob> FleetRun::prepare(int port) {
    // Counted before anything can fail, so a station refused below has its own start number too.
    started_[static_cast<std::size_t>(port)] = nextStart_++;
    ProgrammerState station = plan_;
    const Result<QString> taken = identifiers_.take();
    if (!taken) return Failure{taken.error()};
    QString id = planIdentifier_;
    // An empty identifier means the station gets the plan unchanged, so the data check is not run
    // again. With a number of its own the settings differ from the checked plan and must pass once
    // more.
    if (!taken->isEmpty()) {
        id = *taken;
        station.generalSettings = settingsWithIdentifier(plan_.generalSettings, id);
        const CheckOutcome check = RunDataCheck(station, ticksOf(station.ModuleType));
        if (!check.passed) {
            // The failure carries only its message, so the number has to go back here or it would
            // stay taken.
            identifiers_.giveBack(id);
            return Failure{check.message};
        }
    }
    if (view_.identifier) view_.identifier(port, id);
    // Kept for finished, which makes the plan text and the protocol from it.
    states_[static_cast<std::size_t>(port)] = station;
    return FleetJob{id, station.image};
}

void FleetRun::finished(const FleetStationEnd& end) {
    const FleetPort& port = s_.ports[static_cast<std::size_t>(end.port)];
    const StationWriteOutcome& o = end.outcome;
    if (o.end == TransferEnd::Cancelled) outcome_.cancelled = true;
    // A station that got part of the write keeps its number: it may hold it.
    if (!o.writeBegun && !end.identifier.isEmpty()) identifiers_.giveBack(end.identifier);
    FleetStationResult result{end, fleetPortName(port), QDateTime::currentDateTime(), {}, {}};
    // Without an identifier the plan text stays empty: after a refusal in prepare the slot may
    // still hold the plan of the port's previous station.
    if (!end.identifier.isEmpty()) {
        const ProgrammerState& station = states_[static_cast<std::size_t>(end.port)];
        result.planText =
            planDocument(station.table, station.generalSettings, station.BandCode, station.ModuleType)
                .toText();
    }
    if (o.ok) {
        ++outcome_.written;
        // The record and the protocol fail separately: a record that cannot be saved does not keep
        // the protocol from being made.
        recordSerial(port, end);
        if (!s_.protocolsFolder.isEmpty()) result.protocolPath = saveProtocol(end);
    } else if (o.writeBegun && !o.written && o.end == TransferEnd::Cancelled) {
        note(
            QStringLiteral("%1: запись прервана, станция может хранить часть нового плана: повторите запись.")
                .arg(result.port));
    }
    // The view must see the result before the next line moves it into done_.
    if (view_.finished) view_.finished(result);
    done_[started_[static_cast<std::size_t>(end.port)]] = std::move(result);
}

void FleetRun::recordSerial(const FleetPort& port, const FleetStationEnd& end) {
    const FleetSerialRecord record{
        end.outcome.serial, end.identifier,
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), port.name,
        QFileInfo(s_.planPath).absoluteFilePath()};
    if (const Result<> saved = identifiers_.record(record); !saved) {
        note(saved.error());
        // The station still counts as written, but this flag makes the outcome's ok() false.
        outcome_.fileFailed = true;
    }
}

QString FleetRun::saveProtocol(const FleetStationEnd& end) {
    ProgrammerState station = states_[static_cast<std::size_t>(end.port)];
    // Only this copy gets the serial number; the plan kept in states_ stays as it was written.
    station.generalSettings = settingsWithSerial(station.generalSettings, end.outcome.serial);
    const Result<QByteArray> docx = protocolDocx(protocolInputFromState(station, end.outcome.serial));
    // The document is taken out only when it was made; otherwise its error is passed on, so both
    // kinds of failure are handled once below.
    const Result<QString> saved = docx.ok() ? saveNewProtocolFile(s_.protocolsFolder, end.outcome.serial, *docx)
                                            : Result<QString>(Failure{docx.error()});
    if (!saved.ok()) {
        note(QStringLiteral("Протокол станции %1 не сохранен: %2").arg(end.outcome.serial, saved.error()));
        outcome_.fileFailed = true;
        return {};
    }
    note(QStringLiteral("Протокол сохранен: %1").arg(QDir::toNativeSeparators(*saved)));
    return *saved;
}

void FleetRun::note(const QString& text) {
    if (view_.note) view_.note(text);
}
