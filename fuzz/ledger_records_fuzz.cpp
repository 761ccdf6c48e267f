// The workshop ledger's SQLite file on any bytes, as the programs read their
// history back: opened (its schema brought up to date), then the records of a
// station, those waiting for the server and their count. All in memory, as a
// copy of the file. What must hold: every read gives its records or says why;
// a station's records are its calibration and programming records, each of
// that serial number; the pending records number no more than the count says.

#include "ledger/ledger_database.h"

#include "fuzz/fuzz_input.h"

#include <QStringList>

namespace {

template <typename Records>
void requireOfSerial(const Records& records, const QString& serial, const char* what) {
    for (const auto& r : records) fuzz::require(r.serialNumber == serial, what, r.serialNumber);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The copy SQLite reads is made once, in the ledger.
    ledger::LedgerDatabase db = ledger::LedgerDatabase::sqliteImage(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (const auto opened = db.open(); !opened) {
        fuzz::require(!opened.error().isEmpty(), "a refused file says why");
        return 0;
    }
    const auto pending = db.pendingCalibration(50);
    const auto pendingProgramming = db.pendingProgramming(50);
    const auto count = db.pendingCount();
    QStringList serials{QString()};
    for (const auto* failed : {pending.ok() ? nullptr : &pending.error(),
                               pendingProgramming.ok() ? nullptr : &pendingProgramming.error(),
                               count.ok() ? nullptr : &count.error()})
        if (failed) fuzz::require(!failed->isEmpty(), "a failed read says why");
    if (pending) {
        fuzz::require(pending->size() <= 50, "no more pending records than asked for");
        for (const auto& r : *pending) serials << r.serialNumber;
    }
    if (pendingProgramming) {
        fuzz::require(pendingProgramming->size() <= 50, "no more pending records than asked for");
        for (const auto& r : *pendingProgramming) serials << r.serialNumber;
    }
    if (pending && pendingProgramming && count && *count < 50)
        fuzz::require(int(pending->size() + pendingProgramming->size()) <= *count,
                      "the pending count counts every pending record");
    serials.removeDuplicates();
    for (const QString& serial : serials.mid(0, 4)) {
        const auto station = db.stationOf(serial);
        if (!station) {
            fuzz::require(!station.error().isEmpty(), "a failed read says why");
            continue;
        }
        requireOfSerial(station->calibration, serial.isNull() ? QStringLiteral("") : serial,
                        "a station's calibration records are its own");
        requireOfSerial(station->programming, serial.isNull() ? QStringLiteral("") : serial,
                        "a station's programming records are its own");
    }
    return 0;
}
