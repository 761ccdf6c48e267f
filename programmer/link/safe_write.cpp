/*
 * Runs up to three exchanges through one protocol object: a read saved as the backup, the write,
 * and a read back compared with the image written. Each must succeed before the next starts,
 * except that a backup read refused by the checks is saved raw and the write goes on. The report
 * is filled along the way and returned at the first stop, so its phase, end and line message
 * describe the last exchange started.
 */
#include "programmer/link/safe_write.h"

#include "common/config_folder.h"
#include "programmer/link/station_backup.h"
#include "programmer/link/write_verify.h"

namespace {

// The callback is optional, and calling an empty std::function would throw.
void announce(const TransferEvents& events, SafeWritePhase phase) {
    if (events.phase) events.phase(safeWritePhaseText(phase));
}

// Why a read of a phase did not finish, in words.
QString readStopped(const ReadResult& read, const char* what) {
    // Gives "what: end in words. message", the last part only when there is one; false picks the
    // wording of a read.
    QString text = QString::fromUtf8(what) + QStringLiteral(": ") + transferEndText(read.end, false);
    if (!read.message.isEmpty()) text += QStringLiteral(". ") + read.message;
    return text;
}

}  // namespace

QString safeWritePhaseText(SafeWritePhase phase) {
    switch (phase) {
        case SafeWritePhase::Backup:
            return QStringLiteral("Копия станции");
        case SafeWritePhase::Write:
            return QStringLiteral("Запись");
        case SafeWritePhase::Verify:
            return QStringLiteral("Проверка");
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new phase is not handled above.
    return {};
}

SafeWriteReport writeWithBackupAndVerify(StationProtocol& protocol, const StationImage& checked,
                                         const SafeWriteOptions& options, const TransferEvents& events,
                                         const std::atomic<bool>* cancel) {
    SafeWriteReport report;
    // The read phases show their progress but leave the memo of the plan alone.
    TransferEvents readEvents = events;
    // Cleared in the copy only; the write below still gets the caller's memo callbacks through
    // events.
    readEvents.memoCleared = nullptr;
    readEvents.memoLine = nullptr;

    if (options.backup) {
        report.phase = SafeWritePhase::Backup;
        announce(events, report.phase);
        const ReadResult read = protocol.read(readEvents, cancel);
        report.end = read.end;
        report.lineMessage = read.message;
        // A station that answered with a memory the checks refuse (blank or
        // damaged) is the one that needs the write: its bytes are kept and
        // the write goes on. A station that does not answer gets no byte.
        const bool undecoded = read.end == TransferEnd::Refused;
        if (read.end != TransferEnd::Done && !undecoded) {
            // A port that did not open explains itself, so its message is passed on as it is;
            // other ends are first put into words.
            report.message = read.end == TransferEnd::NotOpened
                                 ? read.message
                                 : readStopped(read, "Копия станции не прочитана, запись не начата");
            return report;
        }
        const QString folder =
            options.backupFolder.isEmpty() ? dataFilePath(QStringLiteral("backups")) : options.backupFolder;
        const Result<QString> saved = undecoded ? saveRawStationBackup(read, folder, options.keepBackups)
                                                : saveStationBackup(read, folder, options.keepBackups);
        // Nothing has been sent to change the station yet, so stopping here keeps its old plan in
        // place. After a good read the end is still Done, and only backupSaveFailed shows that the
        // write never started.
        if (!saved) {
            report.backupSaveFailed = true;
            report.message = saved.error() + QStringLiteral(" Запись не начата.");
            return report;
        }
        // Set only after the save succeeded: safeWriteRecords takes a path that is not empty as
        // proof of a backup.
        report.backupPath = *saved;
        if (undecoded) {
            report.backupRaw = read.raw;
            report.backupUndecodedWhy = read.message;
            report.backupNote = QStringLiteral(
                                    "План станции не удалось разобрать (%1): прочитанные байты "
                                    "сохранены, запись продолжается.")
                                    .arg(read.message);
        }
        // A refused read whose bytes were saved does not count as a failure of the whole; its
        // reason stays in backupUndecodedWhy.
        report.end = TransferEnd::Done;
        report.lineMessage.clear();
    }

    report.phase = SafeWritePhase::Write;
    announce(events, report.phase);
    const WriteResult written = protocol.write(checked, events, cancel);
    report.end = written.end;
    // Copied before the end is examined, since a broken-off write is recorded with this count.
    report.bytesSent = written.bytesSent;
    report.lineMessage = written.message;
    if (written.end == TransferEnd::NotOpened)
        report.message = written.message;
    else if (written.end != TransferEnd::Done) {
        report.message = QStringLiteral("Запись: ") + transferEndText(written.end, true);
        if (!written.message.isEmpty()) report.message += QStringLiteral(". ") + written.message;
    }
    // Returning with the phase still at Write tells safeWriteRecords that no verify ran.
    if (written.end != TransferEnd::Done || !options.verify) return report;

    report.phase = SafeWritePhase::Verify;
    announce(events, report.phase);
    const ReadResult back = protocol.read(readEvents, cancel);
    report.end = back.end;
    report.lineMessage = back.message;
    // A refused read back stops here too, uncompared, so the list of differences stays empty
    // without meaning a match.
    if (back.end != TransferEnd::Done) {
        report.message = back.end == TransferEnd::NotOpened
                             ? back.message
                             : readStopped(back, "Записано, но проверка чтением не закончена");
        return report;
    }
    report.differences = writeDifferences(checked, back.image);
    // Differences leave the end at Done, because the exchange itself finished; a caller has to
    // look at verified as well.
    report.verified = report.differences.isEmpty();
    return report;
}
