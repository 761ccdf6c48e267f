/*
 * Builds a throwaway database cluster and runs it for one test. The constructor finds the server
 * programs, hands the folder to another user when running as root, runs initdb and then start();
 * the first step that fails leaves its reason in whyNot_ and ok_ false. Every external program
 * goes through run(), which also switches the user. stop() and start() may be repeated on the same
 * cluster, and the destructor ends a server that is still running.
 */
#include "postgres_server.h"

#include "common/ini_document.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Goes through the version folders in reverse name order, so 17 comes before 15. A folder counts
// only with both initdb and pg_ctl, so one that holds just client programs is passed over.
QString findServerBin() {
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::reverse(versions.begin(), versions.end());
    for (const QString& v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    return {};
}

}  // namespace

PostgresServer::PostgresServer() {
    bin_ = findServerBin();
    if (bin_.isEmpty()) {
        whyNot_ = QStringLiteral(
            "no PostgreSQL server here (/usr/lib/postgresql/*/bin/initdb): install the Debian "
            "package postgresql (scripts/setup.sh does)");
        return;
    }
    if (!dir_.isValid()) {
        whyNot_ = QStringLiteral("no temporary folder");
        return;
    }
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        if (pw == nullptr) {
            whyNot_ =
                QStringLiteral("running as root and there is no user \"postgres\" to run the server as");
            return;
        }
        asPostgresUser_ = true;
        const QByteArray path = QFile::encodeName(dir_.path());
        // The new owner must be in place before initdb, which creates the data folder inside as
        // that user. Mode 0755 lets other users pass through the folder to the socket.
        if (::chown(path.constData(), pw->pw_uid, pw->pw_gid) != 0 || ::chmod(path.constData(), 0755) != 0) {
            whyNot_ = QStringLiteral("cannot hand the temporary folder to the user \"postgres\"");
            return;
        }
    }
    QString output;
    // kUser becomes the cluster's superuser, and initdb itself creates the database "postgres"
    // that kDatabase names, so no further setup is needed.
    if (!run(bin_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-U"), QString::fromLatin1(kUser), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
             60000, &output)) {
        whyNot_ = QStringLiteral("initdb failed: ") + output;
        return;
    }
    ok_ = start();
}

PostgresServer::~PostgresServer() {
    // The data is about to be deleted, so an immediate stop without a clean shutdown is enough. It
    // has to come here, because dir_ removes the folder after this body.
    if (running_)
        run(bin_ + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("stop")},
            30000);
}

bool PostgresServer::run(const QString& program, const QStringList& args, int timeoutMs, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(dir_.path());
    if (asPostgresUser_)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
                    args);
    else
        p.start(program, args);
    const bool finished = p.waitForFinished(timeoutMs);
    // Read before the timeout is handled, so that the caller gets what a hanging program had
    // printed. A program that could not be started also ends up as false.
    if (output) *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    if (!finished) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PostgresServer::start() {
    const QString options =
        QStringLiteral("-k %1 -c listen_addresses= -p %2 -c fsync=off").arg(dir_.path()).arg(kPort);
    QString output;
    // With -w pg_ctl returns once the server is ready, so a test can connect straight after true.
    running_ = run(bin_ + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                    dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
                    QStringLiteral("-w"), QStringLiteral("start")},
                   60000, &output);
    if (!running_) whyNot_ = QStringLiteral("the server did not start: ") + output;
    return running_;
}

// A fast stop disconnects the clients and shuts down in order, leaving the cluster fit for another
// start(). On failure running_ stays true and the destructor tries again.
bool PostgresServer::stop() {
    const bool stopped =
        run(bin_ + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
            30000);
    if (stopped) running_ = false;
    return stopped;
}

// Host is a folder: libpq takes a host that begins with a slash as the socket's directory, and the
// port then selects the socket file in it.
QString PostgresServer::optionsSection() const {
    return QStringLiteral("[History]\r\nDriver=QPSQL\r\nHost=%1\r\nPort=%2\r\nDatabase=%3\r\nUser=%4\r\n")
        .arg(dir_.path())
        .arg(kPort)
        .arg(QString::fromLatin1(kDatabase), QString::fromLatin1(kUser));
}

ledger::LedgerSettings PostgresServer::settings() const {
    return ledger::readLedgerSettings(IniDocument::fromText(optionsSection()));
}
