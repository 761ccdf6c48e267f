/*
 * Works out the per-user folders from the environment at each call, with a default under the home
 * folder; the functions that return a file path also create the folder, parents included.
 */
#include "common/config_folder.h"

#include <QDir>

namespace {

QString productFolder(const char* variable, const char* fallback) {
    QString base = qEnvironmentVariable(variable);
    // A variable set to nothing counts as unset.
    if (base.isEmpty()) base = QDir::homePath() + QLatin1String(fallback);
    return base + QStringLiteral("/sorvel-t17k");
}

QString pathIn(const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

}  // namespace

QString configFolder() { return productFolder("XDG_CONFIG_HOME", "/.config"); }
QString configFilePath(const QString& fileName) { return pathIn(configFolder(), fileName); }

QString dataFolder() { return productFolder("XDG_DATA_HOME", "/.local/share"); }
QString dataFilePath(const QString& name) { return pathIn(dataFolder(), name); }
