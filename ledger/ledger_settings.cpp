/*
 * Turns the History section of the options into ledger settings, trimming each text value and
 * leaving the defaults where nothing is given. The reader without arguments finds and loads the
 * options file, then passes it to the other one.
 */
#include "ledger/ledger_settings.h"

#include "common/config_folder.h"
#include "common/ini_document.h"

#include <QFileInfo>
#include <QStringList>

namespace ledger {

bool isSslMode(const QString& mode) {
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes.contains(mode);
}

LedgerSettings readLedgerSettings(const IniDocument& options) {
    LedgerSettings s;
    // Compared as written, apart from outer spaces: " QPSQL " selects the server, "qpsql" leaves
    // the SQLite file as the ledger.
    s.server =
        options.readString(kHistorySection, QStringLiteral("Driver"), {}).trimmed() == QLatin1String("QPSQL");
    s.host = options.readString(kHistorySection, QStringLiteral("Host"), {}).trimmed();
    s.port = options.readInteger(kHistorySection, QStringLiteral("Port"), kDefaultPostgresPort);
    s.database = options.readString(kHistorySection, QStringLiteral("Database"), {}).trimmed();
    s.user = options.readString(kHistorySection, QStringLiteral("User"), {}).trimmed();
    // An unknown mode goes to libpq as written: its refusal names it.
    const QString ssl = options.readString(kHistorySection, QStringLiteral("SslMode"), {}).trimmed();
    if (!ssl.isEmpty()) s.sslMode = ssl.toLower();
    s.localPath = dataFilePath(kLocalLedgerFileName);
    return s;
}

LedgerSettings readLedgerSettings() {
    const QString path = configFilePath(QString::fromLatin1(kOptionsFileName));
    IniDocument options;
    // A file that is absent or fails to load leaves the options empty, so the ledger falls back to
    // the local SQLite file.
    if (QFileInfo::exists(path))
        if (auto loaded = loadIniFile(path)) options = *loaded;
    return readLedgerSettings(options);
}

}  // namespace ledger
