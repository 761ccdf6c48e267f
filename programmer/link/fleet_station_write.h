#pragma once
// One station of a fleet: its plan read and kept as a backup, the checked
// image written, and the station read back and compared with what was sent.
// The one place where a fleet touches a station; runs on any thread.

#include "programmer/link/station_protocol.h"

#include <QString>
#include <atomic>
#include <functional>

enum class FleetPhase { Backup, Write, Verify };

struct StationWriteEvents {
    std::function<void(FleetPhase)> phase;  // before each phase starts
    TransferEvents transfer;                // gauge and indicator of the phase
};

enum class VerifyEnd { NotRun, Passed, Differs };

struct StationWriteOutcome {
    bool ok = false;         // written and the read-back matches
    bool writeBegun = false; // the station got the write command: it may hold part of the plan
    bool written = false;    // the write itself went through
    QString serial;          // as read ("170001"); empty when the station gave none
    QString backupPath;      // the plan the station held before
    VerifyEnd verify = VerifyEnd::NotRun;
    QString verifyText;      // "Проверено: ..." or the first difference
    QString failure;         // what stopped the station, for the summary
    TransferEnd end = TransferEnd::Done;  // how the phase that stopped it ended
};

// The serial number a read received, as the settings line shows it ("170001");
// empty before its three bytes are in.
QString serialOfRead(const ReadResult& read);

// The folder of the station backups: "backups" in the data folder.
QString stationBackupFolder();
inline constexpr int kBackupsKeptPerSerial = 50;

StationWriteOutcome writeStationSafely(StationProtocol& protocol, const StationImage& image,
                                       const StationWriteEvents& events, const std::atomic<bool>* cancel);

// The first byte where a read-back differs from the written image, in words;
// empty when all that was written came back. Exposed for the tests.
QString firstReadBackDifference(const StationImage& written, const ReadResult& back);
