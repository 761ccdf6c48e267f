#pragma once
// What t17k write and t17k read add to the workshop ledger: the station's
// backup, the write and its verify, a read, each with the plan it holds. The
// records go into the bench's file first and then, when the options file
// names a server, to the server; a ledger that takes nothing is said on
// stderr and changes no exit status (the station's work is done).

#include "programmer/link/safe_write.h"
#include "programmer/plan/programmer_state.h"

#include <QString>

// After a write: planPath the plan file written, port as given on the command line.
// program: "t17k write" unless given; planText: the plan as it went into the
// station when it is not the file's own text (a fleet's identifier set).
void recordWrite(const SafeWriteReport& report, const SafeWriteOptions& options, const QString& planPath,
                 const QString& port, const QString& program = QStringLiteral("t17k write"),
                 const QString& planText = {});
// After a read turned into `state`.
void recordRead(const ProgrammerState& state, const QString& port, const QString& planPath);
