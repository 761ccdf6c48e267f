/*
 * Turns a finished safe write or read into ledger records, using the report or read result alone
 * without talking to the station. For a safe write, the phase the report stopped in decides which
 * records exist, and its end tells how the last one fared. A read that came whole is decoded
 * through a scratch state into plan text. Bytes that could not be decoded are kept as raw text
 * under a marked detail, which recordHoldsPlan later uses to tell them from a plan.
 */
#include "programmer/link/programming_records.h"

#include "common/cp1251.h"
#include "common/hex_byte.h"
#include "programmer/link/station_backup.h"
#include "programmer/plan/plan_file.h"
#include "programmer/plan/programmer_state.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The backup's name starts with the station's serial number.
QString serialOfBackup(const QString& backupPath) {
    // Six characters are three serial bytes at two hex digits each, the form stationSerialOfRead
    // builds. Without a backup the path is empty, and so is the serial of the write and verify
    // records.
    return QFileInfo(backupPath).fileName().left(6);
}

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? decodeCp1251(file.readAll()) : QString();
}

// Meant for an end other than Done: a time-out and a port that did not open both count as broken
// off.
QString stoppedOutcome(TransferEnd end) {
    return end == TransferEnd::Cancelled ? ledger::kOutcomeCancelled : ledger::kOutcomeBrokenOff;
}

// recordHoldsPlan recognizes undecoded records by this exact text, so both sides must keep using
// the one constant.
const QString kNotDecodedPrefix = QStringLiteral("plan not decoded, raw bytes kept: ");

QString notDecodedText(const QString& why) {
    return kNotDecodedPrefix + why;
}

}  // namespace

QString planFileText(const ProgrammerState& state) {
    return planDocument(state.table, state.generalSettings, state.BandCode, state.ModuleType).toText();
}

QString stationSerialOfRead(const ReadResult& read) {
    // The count of received bytes decides, because the image's serial field exists even when
    // nothing came. Bytes 0x12, 0x34, 0x56 give "123456".
    if (read.raw.size() < 3) return {};
    const auto& s = read.image.SerialNumber;
    return HexByte(s[0]) + HexByte(s[1]) + HexByte(s[2]);
}

ledger::ProgrammingRecords safeWriteRecords(const SafeWriteReport& report, const SafeWriteOptions& options,
                                            const QString& program, const QString& port,
                                            const QString& planName, const QString& planText) {
    const QString serial = serialOfBackup(report.backupPath);
    ledger::ProgrammingRecords records;
    if (!report.backupPath.isEmpty()) {
        auto backup = ledger::newProgrammingRecord(program, ledger::kActionBackup, port, serial);
        backup.planName = QFileInfo(report.backupPath).fileName();
        if (report.backupUndecodedWhy.isEmpty()) {
            backup.planText = fileText(report.backupPath);
        } else {
            backup.planText = rawReadText(report.backupRaw);
            backup.outcomeDetail = notDecodedText(report.backupUndecodedWhy);
        }
        records.push_back(backup);
    }
    if (report.phase == SafeWritePhase::Backup) return records;  // not a byte of the plan went out
    auto write = ledger::newProgrammingRecord(program, ledger::kActionWrite, port, serial);
    write.planName = planName;
    write.planText = planText;
    // Once the phase is Verify, the end belongs to the read back, so only a stop in the Write
    // phase marks this record. A time-out after 40 bytes sent gives "after 40 bytes".
    if (report.phase == SafeWritePhase::Write && report.end != TransferEnd::Done) {
        write.outcome = stoppedOutcome(report.end);
        write.outcomeDetail = QStringLiteral("after %1 bytes").arg(report.bytesSent);
    }
    records.push_back(write);
    if (report.phase == SafeWritePhase::Verify && options.verify) {
        auto verify = ledger::newProgrammingRecord(program, ledger::kActionVerify, port, serial);
        verify.planName = planName;
        // The end is tested before the verdict: a read back that broke off compared nothing and
        // must not be recorded as a failed verify.
        if (report.end != TransferEnd::Done) {
            verify.outcome = stoppedOutcome(report.end);
            verify.outcomeDetail = report.message;
        } else if (report.verified) {
            verify.outcome = ledger::kOutcomeVerifyPassed;
        } else {
            verify.outcome = ledger::kOutcomeVerifyFailed;
            verify.outcomeDetail = report.differences.value(0);
        }
        records.push_back(verify);
    }
    return records;
}

ledger::ProgrammingRecord stationReadRecord(const ReadResult& read, const QString& program,
                                            const QString& action, const QString& port,
                                            const QString& planName, const QString& detail) {
    auto record = ledger::newProgrammingRecord(program, action, port, stationSerialOfRead(read));
    if (read.end == TransferEnd::Done && read.complete) {
        // Decoding needs a state to fill; a local one leaves the program's open plan untouched.
        ProgrammerState state;
        applyReadResult(read, state);
        record.planName = planName;
        record.planText = planFileText(state);
        record.outcomeDetail = detail;
    } else if (read.end == TransferEnd::Refused) {
        record.outcome = ledger::kOutcomeBrokenOff;
        record.planText = rawReadText(read.raw);
        record.outcomeDetail = notDecodedText(read.message);
    } else {
        // A read that ended Done without being complete also lands here and is recorded as broken
        // off.
        record.outcome = stoppedOutcome(read.end);
        record.outcomeDetail = QStringLiteral("after %1 bytes").arg(read.received);
    }
    return record;
}

bool recordHoldsPlan(const ledger::ProgrammingRecord& record) {
    // Both tests are needed: a broken-off read has no text, while a refused one has text that is
    // only raw bytes.
    return !record.planText.isEmpty() && !record.outcomeDetail.startsWith(kNotDecodedPrefix);
}
