#pragma once
// Where the workshop ledger lives: section "History" of the options file.
// Without it (or with any driver but "QPSQL") an SQLite file in the data
// folder is the ledger; with "Driver=QPSQL" the workshop's PostgreSQL server
// named by "Host", "Port", "Database", "User" and "SslMode" (libpq's values,
// "prefer" when missing) is, and the file keeps this bench's records until the
// server has them. The password is never in the options file: the PostgreSQL
// client library takes it from the user's ~/.pgpass.

#include <QString>

class IniDocument;

namespace ledger {

inline const QString kHistorySection = QStringLiteral("History");
inline const QString kLocalLedgerFileName = QStringLiteral("workshop.sqlite");
inline constexpr int kDefaultPostgresPort = 5432;
inline const QString kDefaultSslMode = QStringLiteral("prefer");

struct LedgerSettings {
    bool server = false;  // "Driver=QPSQL"
    QString host;
    int port = kDefaultPostgresPort;
    QString database;
    QString user;
    QString sslMode = kDefaultSslMode;
    QString
        localPath;  // the SQLite file: the ledger itself, or this bench's records until the server has them
};

LedgerSettings readLedgerSettings(const IniDocument& options);
// From the options file in the configuration folder; the SQLite file in the
// data folder.
LedgerSettings readLedgerSettings();

// libpq's sslmode values.
bool isSslMode(const QString& mode);

}  // namespace ledger
