/*
 * Reads the history section of the options into a HistorySettings value; the overload without
 * arguments passes on the document of the options file.
 */
#include "tuner/history/history_settings.h"
#include "common/options_file.h"

#include "common/config_folder.h"
#include "common/ini_document.h"

#include <QFileInfo>

namespace tuner {

HistorySettings readHistorySettings(const IniDocument& options) {
    HistorySettings s;
    // Blanks around the name are ignored, but case is not: " QPSQL " selects the server, "qpsql"
    // the local file.
    s.server =
        options.readString(kHistorySection, QStringLiteral("Driver"), {}).trimmed() == QLatin1String("QPSQL");
    s.host = options.readString(kHistorySection, QStringLiteral("Host"), {}).trimmed();
    s.port = options.readInteger(kHistorySection, QStringLiteral("Port"), kDefaultPostgresPort);
    s.database = options.readString(kHistorySection, QStringLiteral("Database"), {}).trimmed();
    s.user = options.readString(kHistorySection, QStringLiteral("User"), {}).trimmed();
    s.localPath = dataFilePath(kLocalHistoryFileName);
    return s;
}

HistorySettings readHistorySettings() {
    return readHistorySettings(OptionsFile().document());
}

}  // namespace tuner
