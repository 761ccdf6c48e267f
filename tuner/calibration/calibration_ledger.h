#pragma once
// The tuning tool's side of the workshop ledger: a complete block read or
// write as a calibration record, and its values back as a block.

#include "ledger/ledger_records.h"
#include "tuner/calibration/parameter_block.h"

#include <QString>

namespace tuner {

// The actions that add a record, as the buttons name them.
inline const QString kHistoryReadAction = QStringLiteral("Чтение");
inline const QString kHistoryWriteAction = QStringLiteral("Запись");
inline const QString kHistoryRewriteColumnAction = QStringLiteral("Переписать ряд");

using ledger::CalibrationRecord;
using ledger::CalibrationRecords;
using ledger::kSerialNotReadText;

// A record made now on this computer, with a fresh key and all 34 values by name.
CalibrationRecord newCalibrationRecord(const QString& action, const QString& model,
                                       const QString& serialNumber, const QString& processorDate,
                                       const ParameterBlock& values);

// The record's values as a block (a position it lacks is 0).
ParameterBlock parameterBlockOf(const CalibrationRecord& record);

// The name a position's value goes by in the history: the label of a value
// field ("CORF"), the options-file key of a level cell ("UNCH_ON140_146"),
// "POS13".."POS17" for the positions that are never shown.
QString historyValueName(int position);

// The serial number as a list shows it.
QString shownSerialNumber(const CalibrationRecord& record);

}  // namespace tuner
