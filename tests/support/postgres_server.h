#pragma once
// A PostgreSQL server of Debian's postgresql package in a temporary folder,
// for one test: its own cluster, a Unix socket in that folder (no TCP), trust
// for local connections. PostgreSQL refuses to run as root, so under root
// (CI) the server runs as the system user "postgres".
//
//   PostgresServer server;
//   if (!server.ok()) GTEST_SKIP() << server.whyNot();

#include "ledger/ledger_settings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool ok() const { return ok_; }
    QString whyNot() const { return whyNot_; }

    bool stop();
    bool start();

    // The server's Unix socket.
    QString socketPath() const { return dir_.path() + QStringLiteral("/.s.PGSQL.%1").arg(kPort); }
    // Section "History" of an options file pointing at this server.
    QString optionsSection() const;
    // The settings a tool reads from that section (local file in the data folder).
    ledger::LedgerSettings settings() const;

    static constexpr int kPort = 5432;
    static constexpr const char* kDatabase = "postgres";
    static constexpr const char* kUser = "workshop";

private:
    bool run(const QString& program, const QStringList& args, int timeoutMs, QString* output = nullptr);

    QTemporaryDir dir_;
    QString bin_;
    bool asPostgresUser_ = false;
    bool ok_ = false;
    bool running_ = false;
    QString whyNot_;
};
