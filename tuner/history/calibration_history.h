#pragma once
// The calibration history of the tuning tool: where the options file points
// it (history_settings.h), and the local SQLite file standing in while a
// workshop's server does not answer. Records made meanwhile stay in the file,
// marked for hand-over, and go to the server once it answers again (each
// record once: its key is unique on the server).
//
// The tool never stops for its history: an unreachable database is said once
// ("История недоступна: ...") through the notice handler until it answers
// again.

#include "tuner/history/calibration_record.h"
#include "tuner/history/history_database.h"
#include "tuner/history/history_settings.h"

#include "common/result.h"

#include <QString>
#include <functional>
#include <memory>

namespace tuner {

inline const QString kHistoryUnavailablePrefix = QStringLiteral("История недоступна: ");

class CalibrationHistory {
public:
    explicit CalibrationHistory(const HistorySettings& settings);
    ~CalibrationHistory();

    void setNoticeHandler(std::function<void(const QString&)> handler) { notice_ = std::move(handler); }

    // Stores the record: on the server when there is one and it answers (after
    // handing over what waited), else in the local file. Fails only when
    // neither takes it.
    Result<> add(const CalibrationRecord& record);
    // Newest first; from the server when it answers, else what the local
    // file holds.
    Result<CalibrationRecords> recordsOf(const QString& serialNumber);
    // Records waiting in the local file for the server.
    int pendingCount();

private:
    // The server answers and holds everything that waited.
    bool serverReady();
    void unavailable(const QString& reason);

    HistorySettings settings_;
    HistoryDatabase local_;
    std::unique_ptr<HistoryDatabase> server_;
    std::function<void(const QString&)> notice_;
    bool noticed_ = false;  // said once for this outage
};

}  // namespace tuner
