/*
 * Reads the station, turns its image into a ChannelPlan and lists how that differs from the plan
 * shown. A plan that passed its check is first encoded as a read stream and decoded again, so that
 * both sides are texts made from station data.
 */
#include "programmer/link/station_compare.h"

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
                                     const CheckedPlan& checked, const TransferEvents& events,
                                     const std::atomic<bool>* cancel) {
    const ReadResult read = protocol.read(events, cancel);
    // A read that ended otherwise gives no differences, so a caller has to look at end before
    // taking an empty list for a match.
    if (read.end != TransferEnd::Done) return {read.end, read.message, {}, read};
    ProgrammerState station;
    applyStationRead(read.image, station);
    ChannelPlan inStation = planOfState(station);

    StationComparison result;
    result.read = read;
    ChannelPlan inPlan = planOfState(shown);
    if (checked.passed) {
        ProgrammerState asStored;
        // If this decoding fails, inPlan keeps the texts of the shown plan taken above.
        if (decodeReadStream(readStream(checked.image), asStored)) inPlan = planOfState(asStored);
    } else {
        result.differences << QStringLiteral("План не прошёл \"Контроль\" (%1): сравниваются тексты таблицы")
                                  .arg(checked.message);
    }
    dropSerialNumber(inPlan);
    dropSerialNumber(inStation);
    const QStringList lines =
        planDifferences(inPlan, inStation, QStringLiteral("в плане"), QStringLiteral("в станции"));
    if (lines.isEmpty() && checked.passed) return result;
    result.differences << lines;
    return result;
}
