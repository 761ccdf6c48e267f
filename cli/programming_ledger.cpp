/*
 * Builds ledger records from a finished write or read and passes them to the ledger. Both entry
 * points end in store, which saves the records one by one and then hands them over. Failures are
 * printed and not returned, so callers cannot react to them.
 */
#include "cli/programming_ledger.h"

#include "cli/output.h"
#include "common/cp1251.h"
#include "common/hex_byte.h"
#include "ledger/ledger_sync.h"
#include "programmer/link/programming_records.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kReadProgram = QStringLiteral("t17k read");

// A file that cannot be opened gives an empty text, so the record is still made.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? decodeCp1251(file.readAll()) : QString();
}

void store(const ledger::ProgrammingRecords& records) {
    if (records.empty()) return;
    ledger::LedgerSync sync(ledger::readLedgerSettings());
    // The first record that cannot be stored ends the work: the rest are not tried and nothing is
    // handed over.
    for (const auto& r : records)
        if (auto stored = sync.store(r); !stored) {
            printErr(ledger::kHistoryUnavailablePrefix + stored.error());
            return;
        }
    // Comes after all records are stored, so a failure here is worded as records kept locally.
    if (auto handed = sync.handOver(); !handed)
        printErr(ledger::kHistoryUnavailablePrefix +
                 ledger::keptLocallyText(handed.error(), sync.local().description()));
}

}  // namespace

void recordWrite(const SafeWriteReport& report, const SafeWriteOptions& options, const QString& planPath,
                 const QString& port, const QString& program, const QString& planText) {
    store(safeWriteRecords(report, options, program, port, QFileInfo(planPath).fileName(),
                           planText.isEmpty() ? fileText(planPath) : planText));
}

void recordRead(const ProgrammerState& state, const QString& port, const QString& planPath) {
    const auto& s = state.image.SerialNumber;
    // The serial number is its three bytes in order as hex: 0x12, 0x34, 0x56 become "123456".
    auto read = ledger::newProgrammingRecord(kReadProgram, ledger::kActionRead, port,
                                             HexByte(s[0]) + HexByte(s[1]) + HexByte(s[2]));
    read.planName = planPath.isEmpty() ? QString() : QFileInfo(planPath).fileName();
    // Taken from the state and not from the file, because runRead calls this before it writes the
    // plan.
    read.planText = planFileText(state);
    store({read});
}
