#include "programmer/link/station_compare.h"

#include "programmer/editor/data_check.h"
#include "programmer/plan/plan_diff.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/plan/station_read.h"
#include "programmer/station/image_streams.h"

namespace {

// The serial number is the station's own: no plan sets it.
void dropSerialNumber(ChannelPlan& plan) {
    plan.settingsLines.removeIf(
        [](const QString& line) { return line.startsWith(QStringLiteral("Серийный номер=")); });
}

}  // namespace

StationComparison compareWithStation(StationProtocol& protocol, const ProgrammerState& shown,
                                     const TransferEvents& events, const std::atomic<bool>* cancel) {
    const ReadResult read = protocol.read(events, cancel);
    if (read.end != TransferEnd::Done) return {read.end, read.message, {}};
    ProgrammerState station;
    applyStationRead(read.image, station);
    ChannelPlan inStation = planOfState(station);

    StationComparison result;
    ProgrammerState expected = shown;
    std::array<bool, 6> ticks{};
    if (expected.ModuleType < ticks.size()) ticks[expected.ModuleType] = true;
    const CheckOutcome check = RunDataCheck(expected, ticks);
    ChannelPlan inPlan = planOfState(shown);
    if (check.passed) {
        ProgrammerState asStored;
        if (decodeReadStream(readStream(expected.image), asStored)) inPlan = planOfState(asStored);
    } else {
        result.differences << QStringLiteral("План не прошёл \"Контроль\" (%1): сравниваются тексты таблицы")
                                  .arg(check.message);
    }
    dropSerialNumber(inPlan);
    dropSerialNumber(inStation);
    const QStringList lines =
        planDifferences(inPlan, inStation, QStringLiteral("в плане"), QStringLiteral("в станции"));
    if (lines.isEmpty() && check.passed) return result;
    result.differences << lines;
    return result;
}
