/*
 * Builds sample calibration records and turns the ledger's answers, which arrive as signals, into
 * plain return values. Both waiting helpers connect to the signal before making the request, so a
 * quick answer is not missed, and give up after 60 seconds with an empty list or false.
 */
#include "history_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace tuner_test {

tuner::CalibrationRecord sampleHistoryRecord(const QString& serial, int seed, const QString& action) {
    tuner::ParameterBlock values;
    for (int p = 1; p <= tuner::kParameterCount; ++p) values[p] = static_cast<std::uint8_t>(seed * 3 + p);
    return tuner::newCalibrationRecord(action, QStringLiteral("TM17"), serial, QStringLiteral("19.06.2004"),
                                       values);
}

tuner::CalibrationRecords listedRecords(ledger::WorkshopLedger& ledger, const QString& serial) {
    QSignalSpy spy(&ledger, &ledger::WorkshopLedger::stationListed);
    tuner::CalibrationRecords records;
    // Declared after records, so it is destroyed first and ends the connection before the list is
    // gone.
    QObject context;
    QObject::connect(
        &ledger, &ledger::WorkshopLedger::stationListed, &context,
        [&](const QString&, const ledger::StationRecords& r, const QString&) { records = r.calibration; });
    ledger.requestStation(serial);
    spy.wait(60000);
    return records;
}

bool handedOver(ledger::WorkshopLedger& ledger) {
    QSignalSpy spy(&ledger, &ledger::WorkshopLedger::handOverTried);
    ledger.handOverNow();
    if (!spy.wait(60000)) return false;
    return spy.last().first().toBool() && ledger.serverState().pending == 0;
}

}  // namespace tuner_test
