#include "cli/programming_ledger.h"

#include "cli/output.h"
#include "common/cp1251.h"
#include "common/hex_byte.h"
#include "ledger/ledger_sync.h"
#include "programmer/plan/plan_file.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace {

const QString kReadProgram = QStringLiteral("t17k read");

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? decodeCp1251(file.readAll()) : QString();
}

// The backup's name starts with the station's serial number.
QString serialOfBackup(const QString& backupPath) {
    return QFileInfo(backupPath).fileName().left(6);
}

void store(const std::vector<ledger::ProgrammingRecord>& records) {
    ledger::LedgerSync sync(ledger::readLedgerSettings());
    for (const auto& r : records)
        if (auto stored = sync.store(r); !stored) {
            printErr(ledger::kHistoryUnavailablePrefix + stored.error());
            return;
        }
    if (auto handed = sync.handOver(); !handed)
        printErr(ledger::kHistoryUnavailablePrefix +
                 ledger::keptLocallyText(handed.error(), sync.local().description()));
}

}  // namespace

void recordWrite(const SafeWriteReport& report, const SafeWriteOptions& options, const QString& planPath,
                 const QString& port, const QString& kWriteProgram, const QString& planText) {
    const QString serial = serialOfBackup(report.backupPath);
    std::vector<ledger::ProgrammingRecord> records;
    if (!report.backupPath.isEmpty()) {
        auto backup = ledger::newProgrammingRecord(kWriteProgram, ledger::kActionBackup, port, serial);
        backup.planName = QFileInfo(report.backupPath).fileName();
        backup.planText = fileText(report.backupPath);
        records.push_back(backup);
    }
    if (report.phase == SafeWritePhase::Backup) {
        if (!records.empty()) store(records);
        return;  // not a byte of the plan went out
    }
    auto write = ledger::newProgrammingRecord(kWriteProgram, ledger::kActionWrite, port, serial);
    write.planName = QFileInfo(planPath).fileName();
    write.planText = planText.isEmpty() ? fileText(planPath) : planText;
    if (report.phase == SafeWritePhase::Write && report.end != TransferEnd::Done) {
        write.outcome =
            report.end == TransferEnd::Cancelled ? ledger::kOutcomeCancelled : ledger::kOutcomeBrokenOff;
        write.outcomeDetail = QStringLiteral("after %1 bytes").arg(report.bytesSent);
    }
    records.push_back(write);
    if (report.phase == SafeWritePhase::Verify && options.verify) {
        auto verify = ledger::newProgrammingRecord(kWriteProgram, ledger::kActionVerify, port, serial);
        verify.planName = write.planName;
        if (report.end != TransferEnd::Done) {
            verify.outcome =
                report.end == TransferEnd::Cancelled ? ledger::kOutcomeCancelled : ledger::kOutcomeBrokenOff;
            verify.outcomeDetail = report.message;
        } else if (report.verified) {
            verify.outcome = ledger::kOutcomeVerifyPassed;
        } else {
            verify.outcome = ledger::kOutcomeVerifyFailed;
            verify.outcomeDetail = report.differences.value(0);
        }
        records.push_back(verify);
    }
    store(records);
}

void recordRead(const ProgrammerState& state, const QString& port, const QString& planPath) {
    const auto& s = state.image.SerialNumber;
    auto read = ledger::newProgrammingRecord(kReadProgram, ledger::kActionRead, port,
                                             HexByte(s[0]) + HexByte(s[1]) + HexByte(s[2]));
    read.planName = planPath.isEmpty() ? QString() : QFileInfo(planPath).fileName();
    read.planText =
        planDocument(state.table, state.generalSettings, state.BandCode, state.ModuleType).toText();
    store({read});
}
