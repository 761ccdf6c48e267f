/*
 * Converts between a parameter block and a ledger record, storing each value with its position and
 * name. The way back relies on the position alone, so the names serve only for display and lookup.
 */
#include "tuner/calibration/calibration_ledger.h"

#include "tuner/calibration/parameter_descriptors.h"

namespace tuner {

CalibrationRecord newCalibrationRecord(const QString& action, const QString& model,
                                       const QString& serialNumber, const QString& processorDate,
                                       const ParameterBlock& values) {
    CalibrationRecord record;
    record.key = ledger::newRecordKey();
    record.recordedAt = ledger::utcNow();
    record.bench = ledger::benchName();
    record.action = action;
    record.model = model;
    record.serialNumber = serialNumber;
    record.processorDate = processorDate;
    // Positions count from 1, and hidden ones are recorded too, so the record holds the complete
    // block.
    for (int position = 1; position <= kParameterCount; ++position)
        record.values.push_back({position, historyValueName(position), values[position]});
    return record;
}

ParameterBlock parameterBlockOf(const CalibrationRecord& record) {
    ParameterBlock block;
    // Entries may come in any order. One with an invalid position is skipped, and if a position
    // occurs twice the later entry wins.
    for (const auto& v : record.values)
        if (isValidPosition(v.position)) block[v.position] = lowByte(v.value);
    return block;
}

QString historyValueName(int position) {
    const ParameterDescriptor& d = parameterDescriptor(position);
    if (d.place == ParameterPlace::Hidden) return QStringLiteral("POS%1").arg(position);
    return QString::fromLatin1(d.presetKey);
}

QString shownSerialNumber(const CalibrationRecord& record) {
    return ledger::shownSerialNumber(record.serialNumber);
}

}  // namespace tuner
