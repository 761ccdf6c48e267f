/*
 * Tries the server first for storing and reading records and falls back to the local file. Both
 * add and recordsOf begin with serverReady, which opens the server and tries to hand over waiting
 * records before the call itself is served. noticed_ is shared by these calls and keeps an outage
 * to one notice.
 */
#include "tuner/history/calibration_history.h"

namespace tuner {

CalibrationHistory::CalibrationHistory(const HistorySettings& settings)
    : settings_(settings), local_(HistoryDatabase::sqliteFile(settings.localPath)) {
    if (settings.server)
        server_ = std::make_unique<HistoryDatabase>(HistoryDatabase::postgresServer(settings));
}

CalibrationHistory::~CalibrationHistory() = default;

void CalibrationHistory::unavailable(const QString& reason) {
    if (noticed_) return;
    noticed_ = true;
    if (notice_) notice_(kHistoryUnavailablePrefix + reason);
}

bool CalibrationHistory::serverReady() {
    if (!server_) return false;
    if (auto opened = server_->open(); !opened) {
        unavailable(opened.error() + QStringLiteral("; записи сохраняются в ") + local_.description() +
                    QStringLiteral(" и будут переданы, когда сервер ответит"));
        return false;
    }
    const auto waiting = local_.pendingRecords();
    if (!waiting) return true;  // nothing readable to hand over: the server still takes new records
    // Oldest first, so that the server's order is the order they were made in.
    for (auto it = waiting->rbegin(); it != waiting->rend(); ++it) {
        const CalibrationRecord& record = *it;
        // The first refusal ends the hand-over and the remaining records stay pending. If only the
        // marking fails, the record is sent again next time and the server skips its known key.
        if (auto added = server_->add(record); !added) {
            unavailable(added.error());
            return false;
        }
        (void)local_.markHandedOver(record.key);
    }
    noticed_ = false;
    return true;
}

Result<> CalibrationHistory::add(const CalibrationRecord& record) {
    if (serverReady()) {
        if (server_->add(record)) return {};
        unavailable(QStringLiteral("запись не сохранена на сервере (%1)").arg(server_->description()));
    }
    // With a server configured, this point is reached only when it did not take the record, so the
    // local copy is marked for hand-over.
    const bool pending = server_ != nullptr;
    if (auto added = local_.add(record, pending); !added) {
        unavailable(added.error());
        return added;
    }
    // With a server, a local save does not end the outage; only serverReady does.
    if (!server_) noticed_ = false;
    return {};
}

Result<CalibrationRecords> CalibrationHistory::recordsOf(const QString& serialNumber) {
    if (serverReady()) {
        auto records = server_->recordsOf(serialNumber);
        if (records) return records;
        unavailable(records.error());
    }
    auto records = local_.recordsOf(serialNumber);
    if (!records) unavailable(records.error());
    return records;
}

int CalibrationHistory::pendingCount() {
    const auto waiting = local_.pendingRecords();
    return waiting ? static_cast<int>(waiting->size()) : 0;
}

}  // namespace tuner
