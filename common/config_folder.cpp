#include "config_folder.h"

#include <QDir>

QString configFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/sorvel-t17k");
}

QString configFilePath(const QString& fileName) {
    const QString folder = configFolder();
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + fileName;
}
