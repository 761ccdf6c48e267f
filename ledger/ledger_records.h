#pragma once
// The entries of the workshop ledger: a calibration record (a complete block
// read or write of the tuning tool, with its values) and a programming record
// (a backup, write, verify, read or comparison of a channel plan). Every
// record has a key of its own, unique across benches, so that a record handed
// over twice is still one record on the server.

#include <QString>
#include <vector>

namespace ledger {

// The start of every notice of a ledger that does not take or give records.
inline const QString kHistoryUnavailablePrefix = QStringLiteral("История недоступна: ");

// How a record without a serial number is shown.
inline const QString kSerialNotReadText = QStringLiteral("серийный номер не считан");

struct CalibrationValue {
    int position = 0;  // 1..34, as the station's documentation counts
    QString name;      // "CORF", "UNCH_ON140_146", "POS13"
    int value = 0;
    bool operator==(const CalibrationValue&) const = default;
};

struct CalibrationRecord {
    QString key;                           // unique for every record ever made, also across benches
    QString recordedAt;                    // UTC, ISO 8601: "2026-12-24T04:21:09.250Z"
    QString bench;                         // host name of the computer
    QString action;                        // "Чтение", "Запись", "Переписать ряд"
    QString model;                         // station model at the time ("TM17")
    QString serialNumber;                  // "1234AB"; empty when not read in this connection
    QString processorDate;                 // "19.06.2004"; empty when not read in this connection
    std::vector<CalibrationValue> values;  // by position
    bool operator==(const CalibrationRecord&) const = default;
};
using CalibrationRecords = std::vector<CalibrationRecord>;

// What was done to a station's channel plan.
inline const QString kActionBackup = QStringLiteral("backup");
inline const QString kActionWrite = QStringLiteral("write");
inline const QString kActionVerify = QStringLiteral("verify");
inline const QString kActionRead = QStringLiteral("read");
inline const QString kActionCompare = QStringLiteral("compare");

// How it ended. The detail says where: the first difference of a failed
// verify, the bytes sent before a write broke off.
inline const QString kOutcomeDone = QStringLiteral("done");
inline const QString kOutcomeVerifyPassed = QStringLiteral("verify passed");
inline const QString kOutcomeVerifyFailed = QStringLiteral("verify failed");
inline const QString kOutcomeBrokenOff = QStringLiteral("broken off");
inline const QString kOutcomeCancelled = QStringLiteral("cancelled");

struct ProgrammingRecord {
    QString key;
    QString recordedAt;  // UTC, ISO 8601
    QString bench;       // host name
    QString program;     // "P_T17K", "t17k write", "t17k fleet"
    QString action;      // kAction...
    QString port;        // "COM2" or the device
    QString serialNumber;
    QString outcome;        // kOutcome...
    QString outcomeDetail;  // "first difference at 0x0123", "after 1024 bytes"
    QString planName;       // the plan file's name; empty for a plan only read
    QString planText;       // the whole plan file as written or read
    bool operator==(const ProgrammingRecord&) const = default;
};
using ProgrammingRecords = std::vector<ProgrammingRecord>;

// Everything the ledger holds about one station, newest first.
struct StationRecords {
    CalibrationRecords calibration;
    ProgrammingRecords programming;
};

// A fresh record key, the time now in UTC, this computer's name.
QString newRecordKey();
QString utcNow();
QString benchName();

// A programming record made now on this computer, with a fresh key.
ProgrammingRecord newProgrammingRecord(const QString& program, const QString& action, const QString& port,
                                       const QString& serialNumber);

// "broken off after 1024 bytes", "verify failed: first difference at 0x0123".
QString outcomeText(const ProgrammingRecord& record);
QString shownSerialNumber(const QString& serialNumber);

}  // namespace ledger
