#pragma once
// Helpers of the history tests: sample records and the ledger's answers,
// waited for.

#include "ledger/workshop_ledger.h"
#include "tuner/calibration/calibration_ledger.h"

#include <QString>

namespace tuner_test {

tuner::CalibrationRecord sampleHistoryRecord(const QString& serial, int seed,
                                             const QString& action = tuner::kHistoryWriteAction);

// The calibration records of `serial` as the ledger lists them now (after
// every record posted so far is in the local file).
tuner::CalibrationRecords listedRecords(ledger::WorkshopLedger& ledger, const QString& serial);
// Waits until the ledger has handed everything over; false when a try failed.
bool handedOver(ledger::WorkshopLedger& ledger);

}  // namespace tuner_test
