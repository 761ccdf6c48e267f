/*
 * Fills in what a new programming record can know by itself, namely key, time and host, and turns
 * stored fields into display text.
 */
#include "ledger/ledger_records.h"

#include <QDateTime>
#include <QSysInfo>
#include <QUuid>

namespace ledger {

QString newRecordKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString utcNow() {
    // UTC in one fixed-width form, so sorting these strings as text also sorts them by time.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString benchName() {
    return QSysInfo::machineHostName();
}

ProgrammingRecord newProgrammingRecord(const QString& program, const QString& action, const QString& port,
                                       const QString& serialNumber) {
    ProgrammingRecord r;
    r.key = newRecordKey();
    r.recordedAt = utcNow();
    r.bench = benchName();
    r.program = program;
    r.action = action;
    r.port = port;
    r.serialNumber = serialNumber;
    // Starts as done; a caller whose action ended otherwise must overwrite it and may add
    // outcomeDetail.
    r.outcome = kOutcomeDone;
    return r;
}

QString outcomeText(const ProgrammingRecord& record) {
    return record.outcomeDetail.isEmpty() ? record.outcome
                                          : record.outcome + QStringLiteral(": ") + record.outcomeDetail;
}

QString shownSerialNumber(const QString& serialNumber) {
    return serialNumber.isEmpty() ? kSerialNotReadText : serialNumber;
}

}  // namespace ledger
