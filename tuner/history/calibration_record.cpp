/*
 * Builds a history record from the caller's station data plus a fresh key, the current time and
 * the host name, and gives values and serial numbers the texts they are shown by.
 */
#include "tuner/history/calibration_record.h"

#include "tuner/calibration/parameter_descriptors.h"

#include <QDateTime>
#include <QSysInfo>
#include <QUuid>

namespace tuner {

CalibrationRecord newCalibrationRecord(const QString& action, const QString& model,
                                       const QString& serialNumber, const QString& processorDate,
                                       const ParameterBlock& values) {
    CalibrationRecord record;
    record.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // UTC in one fixed layout, so that sorting these texts, as the history's SELECT does, sorts by
    // time.
    record.recordedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    record.bench = QSysInfo::machineHostName();
    record.action = action;
    record.model = model;
    record.serialNumber = serialNumber;
    record.processorDate = processorDate;
    record.values = values;
    return record;
}

QString historyValueName(int position) {
    const ParameterDescriptor& d = parameterDescriptor(position);
    // Hidden positions are named by number, without using presetKey: 13 gives "POS13".
    if (d.place == ParameterPlace::Hidden) return QStringLiteral("POS%1").arg(position);
    return QString::fromLatin1(d.presetKey);
}

QString shownSerialNumber(const CalibrationRecord& record) {
    return record.serialNumber.isEmpty() ? kSerialNotReadText : record.serialNumber;
}

}  // namespace tuner
