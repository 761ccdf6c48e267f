/*
 * Puts records into the local file first and moves them on to the server in batches, if one is
 * configured. store() does not touch the server; handOver() reads the waiting records, adds each
 * to the server and then marks it in the file. readStation() begins with such a hand-over and
 * falls back to the local records when the server is away.
 */
#include "ledger/ledger_sync.h"

namespace ledger {
namespace {
// Records read and sent at a time, so that a long outage is no long read.
constexpr int kHandOverBatch = 100;
}  // namespace

QString keptLocallyText(const QString& reason, const QString& localPath) {
    return reason + QStringLiteral("; записи сохраняются в ") + localPath +
           QStringLiteral(" и будут переданы, когда сервер ответит");
}

LedgerSync::LedgerSync(const LedgerSettings& settings)
    : local_(LedgerDatabase::sqliteFile(settings.localPath)) {
    if (settings.server) server_ = std::make_unique<LedgerDatabase>(LedgerDatabase::postgresServer(settings));
}

LedgerSync::~LedgerSync() = default;

Result<> LedgerSync::store(const CalibrationRecord& record) {
    return local_.add(record, true);
}

Result<> LedgerSync::store(const ProgrammingRecord& record) {
    return local_.add(record, true);
}

Result<int> LedgerSync::pendingCount() {
    return local_.pendingCount();
}

Result<int> LedgerSync::handOver() {
    if (!server_) return 0;
    if (auto opened = server_->open(); !opened) return Failure{opened.error()};
    int sent = 0;
    for (;;) {
        // Each pass asks again for what waits, so marking is what moves the loop on: 250 waiting
        // calibration records go as 100, 100 and 50, and the next pass finds none and returns 250.
        auto calibration = local_.pendingCalibration(kHandOverBatch);
        if (!calibration) return Failure{calibration.error()};
        auto programming = local_.pendingProgramming(kHandOverBatch);
        if (!programming) return Failure{programming.error()};
        if (calibration->empty() && programming->empty()) return sent;
        for (const CalibrationRecord& r : *calibration) {
            // Marked only after the server took it: the other way round, a failed add would lose
            // the record for the server.
            if (auto added = server_->add(r); !added) return Failure{added.error()};
            if (auto marked = local_.markHandedOver(r); !marked) return Failure{marked.error()};
            ++sent;
        }
        for (const ProgrammingRecord& r : *programming) {
            if (auto added = server_->add(r); !added) return Failure{added.error()};
            if (auto marked = local_.markHandedOver(r); !marked) return Failure{marked.error()};
            ++sent;
        }
    }
}

Result<StationReading> LedgerSync::readStation(const QString& serialNumber) {
    if (server_) {
        // The hand-over comes first so that the server's list includes this bench's waiting
        // records.
        auto handed = handOver();
        if (handed) {
            auto records = server_->stationOf(serialNumber);
            if (records) return StationReading{std::move(*records), {}};
            // A failed read takes the place of the good hand-over, so both failures share the path
            // below.
            handed = Failure{records.error()};
        }
        // A missing driver or a refusal does not end by waiting.
        if (server_->lastFault() == LedgerFault::NoDriver || server_->lastFault() == LedgerFault::Refused)
            return Failure{handed.error()};
        auto records = local_.stationOf(serialNumber);
        if (!records) return Failure{records.error()};
        return StationReading{std::move(*records), keptLocallyText(handed.error(), local_.description())};
    }
    auto records = local_.stationOf(serialNumber);
    if (!records) return Failure{records.error()};
    return StationReading{std::move(*records), {}};
}

}  // namespace ledger
