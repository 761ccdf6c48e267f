#pragma once
// A write a technician can trust: the station's plan is read and kept as a
// backup file first (its raw bytes when the plan cannot be decoded), then the
// checked image is written, then the station is read back and compared with
// what was sent. Runs on any thread, one call per port; it touches no program
// state, no widgets and no globals, so several ports may be served at once
// from their own threads.

#include "programmer/link/station_protocol.h"

#include <QString>
#include <QStringList>
#include <atomic>

struct SafeWriteOptions {
    bool backup = true;    // "Сохранять копию станции перед записью"
    bool verify = true;    // "Проверять запись чтением"
    QString backupFolder;  // empty: dataFilePath("backups")
    int keepBackups = 50;  // newest backups kept per serial number
};

// The three exchanges of a safe write, in their order.
enum class SafeWritePhase { Backup, Write, Verify };

struct SafeWriteReport {
    SafeWritePhase phase = SafeWritePhase::Backup;  // the phase the write ended in
    TransferEnd end = TransferEnd::Done;            // how that phase's exchange ended
    QString message;          // why it stopped, in words for the user (empty when the exchanges all ended)
    QString lineMessage;      // the serial link's own words about the last exchange (empty when none)
    QString backupPath;       // the backup file saved (empty without one)
    int bytesSent = 0;        // bytes of the write stream sent, command byte included
    bool verified = false;    // the read-back matched what was written
    QStringList differences;  // the verify's findings, first ones first
    bool backupSaveFailed = false;  // the backup was read but could not be saved
    // The station's memory failed the read checks: the backup holds its raw
    // bytes (backupRaw, as the ".hex" file at backupPath), the write went on.
    QByteArray backupRaw;
    QString backupUndecodedWhy;  // what the checks refused; empty for a decoded backup
    QString backupNote;          // says so to the user; empty for a decoded backup

    // Backup (when asked), write and verify (when asked) all went well.
    bool ok() const { return end == TransferEnd::Done && differences.isEmpty() && !backupSaveFailed; }
};

// Backup (optional), write, verify (optional) of one station on one
// protocol. The write starts only when the backup was read and saved: read
// completely, or refused by the image checks and kept as raw bytes; a
// station that does not answer gets no byte. A verify difference stops
// nothing further but makes the report fail. events.phase (when set) names
// each phase as it starts; gauge and indicator run anew in each phase.
// cancel ends the current exchange within a byte.
SafeWriteReport writeWithBackupAndVerify(StationProtocol& protocol, const StationImage& checked,
                                         const SafeWriteOptions& options, const TransferEvents& events,
                                         const std::atomic<bool>* cancel);

// The texts of a phase and of the verify's outcome.
QString safeWritePhaseText(SafeWritePhase phase);  // "Копия станции", "Запись", "Проверка"
inline constexpr const char* kVerifiedText = "Проверено: записанное совпадает со станцией";
