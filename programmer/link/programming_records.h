#pragma once
// What a safe write, a read and a comparison with the station leave in the
// workshop ledger, made the same way by the channel programmer and by t17k:
// the station's backup (its plan, or the raw bytes of a station the checks
// refuse), the write with how far it got, its verify with the first
// difference, a read with the plan it brought.

#include "ledger/ledger_records.h"
#include "programmer/link/safe_write.h"

#include <QString>

struct ProgrammerState;

// The plan as its file holds it, the text a record keeps.
QString planFileText(const ProgrammerState& state);

// The station's serial number as six hex digits; empty when it did not come.
QString stationSerialOfRead(const ReadResult& read);

// The records of one safe write, oldest first: the backup (when one was
// saved), the write (when it started), the verify (when it ran). planName
// and planText: the plan written.
ledger::ProgrammingRecords safeWriteRecords(const SafeWriteReport& report, const SafeWriteOptions& options,
                                            const QString& program, const QString& port,
                                            const QString& planName, const QString& planText);

// A read or a comparison (action): the plan the station sent when it came
// whole, how far it got when not. detail says more about a finished one
// ("3 differences").
ledger::ProgrammingRecord stationReadRecord(const ReadResult& read, const QString& program,
                                            const QString& action, const QString& port,
                                            const QString& planName, const QString& detail = {});

// The record keeps a plan that opens as a plan file (not the raw bytes of a
// station whose plan could not be decoded).
bool recordHoldsPlan(const ledger::ProgrammingRecord& record);
