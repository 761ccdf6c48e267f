#pragma once
// One entry of a station's calibration history: a complete block read or
// write, with where, when and on which station it happened.

#include "tuner/calibration/parameter_block.h"

#include <QString>
#include <vector>

namespace tuner {

// The actions that add a record, as the buttons name them.
inline const QString kHistoryReadAction = QStringLiteral("Чтение");
inline const QString kHistoryWriteAction = QStringLiteral("Запись");
inline const QString kHistoryRewriteColumnAction = QStringLiteral("Переписать ряд");

// How a record without a serial number is shown.
inline const QString kSerialNotReadText = QStringLiteral("серийный номер не считан");

struct CalibrationRecord {
    QString key;            // unique for every record ever made, also across benches
    QString recordedAt;     // UTC, ISO 8601: "2026-12-24T04:21:09.250Z"
    QString bench;          // host name of the computer
    QString action;         // kHistory...Action
    QString model;          // StationModel at the time ("TM17")
    QString serialNumber;   // "1234AB"; empty when "Считать" had not run in this connection
    QString processorDate;  // "19.06.2004"; empty when not read in this connection
    ParameterBlock values;
    bool operator==(const CalibrationRecord&) const = default;
};

// A record made now on this computer, with a fresh key.
CalibrationRecord newCalibrationRecord(const QString& action, const QString& model,
                                       const QString& serialNumber, const QString& processorDate,
                                       const ParameterBlock& values);

// The name a position's value goes by in the history: the label of a value
// field ("CORF"), the options-file key of a level cell ("UNCH_ON140_146"),
// "POS13".."POS17" for the positions that are never shown.
QString historyValueName(int position);

// The serial number as a list shows it.
QString shownSerialNumber(const CalibrationRecord& record);

using CalibrationRecords = std::vector<CalibrationRecord>;

}  // namespace tuner
