#pragma once
// Helpers of the history tests: sample records, a second tuning tool (this
// test program run again, adding records as the options file says), and a
// look into a database for records without all their values.

#include "tuner/history/calibration_record.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QString>

namespace tuner_test {

tuner::CalibrationRecord sampleHistoryRecord(const QString& serial, int seed,
                                             const QString& action = tuner::kHistoryWriteAction);

// Starts this program again as a writer of records of `serial`: `count` of
// them, or until killed for -1. Its exit status is 0 only when every record
// was stored. The program must hold a TEST(..., HistoryWriterProcess) that
// calls runHistoryWriterIfAsked().
QProcess* startHistoryWriter(QObject* parent, const QString& serial, int count);
// In the writer: adds the records and returns true; elsewhere false (skip).
bool runHistoryWriterIfAsked();

// Records of an open database that lack some of their 34 values; -1 when the
// question fails.
int halfRecords(const QSqlDatabase& db);
int halfRecordsInFile(const QString& path);

}  // namespace tuner_test
