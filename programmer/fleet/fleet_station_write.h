#pragma once
// One station of a fleet: the safe write (backup, write, read-back verify)
// on the port's protocol, and what the fleet keeps of it for the summary.
// The one place where a fleet touches a station; runs on any thread.

#include "programmer/link/safe_write.h"
#include "programmer/link/station_protocol.h"

#include <QString>
#include <atomic>

enum class VerifyEnd { NotRun, Passed, Differs };

struct StationWriteOutcome {
    bool ok = false;          // backed up, written and the read-back matches
    bool writeBegun = false;  // the station got the write command: it may hold part of the plan
    bool written = false;     // the write itself went through
    SafeWritePhase phase = SafeWritePhase::Backup;  // the phase it ended in
    QString serial;                                 // as read ("170001"); empty when the station gave none
    QString backupPath;                             // the plan the station held before
    VerifyEnd verify = VerifyEnd::NotRun;
    QString verifyText;                   // "Проверено: ..." or the first difference
    QString failure;                      // what stopped the station, for the summary
    TransferEnd end = TransferEnd::Done;  // how the phase that stopped it ended
    SafeWriteReport report;               // the safe write's own account, for the ledger
    // The write began and did not go through: part of the plan may be in.
    bool partialPlan() const { return writeBegun && !written; }
};

// events.phase names each phase as it starts ("Копия станции", "Запись",
// "Проверка"); gauge and indicator run anew in each. alreadyRead: a complete
// read of this station made just before, taken as the backup instead of
// reading it again.
StationWriteOutcome writeStationSafely(StationProtocol& protocol, const StationImage& image,
                                       const TransferEvents& events, const std::atomic<bool>* cancel,
                                       const ReadResult* alreadyRead = nullptr);

// The serial number a read received, as the settings line shows it ("170001");
// empty before its three bytes are in.
QString serialOfRead(const ReadResult& read);
