#pragma once
// Where the calibration history lives: section "History" of the options file.
// Without it (or with any driver but "QPSQL") an SQLite file in the data
// folder; with "Driver=QPSQL" the workshop's PostgreSQL server named by
// "Host", "Port", "Database" and "User". The password is never in the options
// file: the PostgreSQL client library takes it from the user's ~/.pgpass.

#include "common/options_file.h"

#include <QString>

class IniDocument;

namespace tuner {

inline const QString kHistorySection = QString::fromLatin1(option::kHistorySection);
inline const QString kLocalHistoryFileName = QStringLiteral("workshop.sqlite");
inline constexpr int kDefaultPostgresPort = 5432;

struct HistorySettings {
    bool server = false;  // "Driver=QPSQL"
    QString host;
    int port = kDefaultPostgresPort;
    QString database;
    QString user;
    QString localPath;  // the SQLite file: the history itself, or the records kept while the server is away
};

HistorySettings readHistorySettings(const IniDocument& options);
// From the options file in the configuration folder; the SQLite file in the
// data folder.
HistorySettings readHistorySettings();

}  // namespace tuner
