#include "programmer/windows/recent_plans.h"

#include "common/config_folder.h"
#include "common/ini_document.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Recent");
const QString kFolderKey = QStringLiteral("Folder");

QString planKey(int n) {
    return QStringLiteral("Plan%1").arg(n);
}

QString optionsPath() {
    return configFilePath(QString::fromLatin1(kOptionsFileName));
}

QStringList storedPlans(const IniDocument& options) {
    QStringList plans;
    for (int n = 1; n <= kRecentPlanCount; ++n) {
        const QString path = options.readString(kSection, planKey(n), QString());
        if (!path.isEmpty() && !plans.contains(path)) plans << path;
    }
    return plans;
}

// Only this section changes: the options file is shared with the tuning tool.
bool update(const std::function<void(IniDocument&)>& change, QString* why) {
    const QString path = optionsPath();
    QString error;
    std::optional<IniDocument> options = loadIniFile(path, &error);
    if (!options && QFileInfo::exists(path)) {
        if (why) *why = error;
        return false;
    }
    if (!options) options = IniDocument();
    change(*options);
    const Result<> saved = saveIniFile(path, *options);
    if (!saved && why) *why = saved.error();
    return saved.ok();
}

}  // namespace

QStringList recentPlans() {
    const std::optional<IniDocument> options = loadIniFile(optionsPath());
    if (!options) return {};
    QStringList plans;
    for (const QString& path : storedPlans(*options))
        if (QFileInfo::exists(path)) plans << path;
    return plans;
}

void rememberPlan(const QString& path, QString* why) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    update(
        [&](IniDocument& options) {
            QStringList plans = storedPlans(options);
            plans.removeAll(absolute);
            plans.prepend(absolute);
            for (int n = 1; n <= kRecentPlanCount; ++n)
                options.writeString(kSection, planKey(n), n <= plans.size() ? plans[n - 1] : QString());
            options.writeString(kSection, kFolderKey, QFileInfo(absolute).absolutePath());
        },
        why);
}

QString lastPlanFolder() {
    const std::optional<IniDocument> options = loadIniFile(optionsPath());
    const QString folder = options ? options->readString(kSection, kFolderKey, QString()) : QString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void rememberFolder(const QString& folder) {
    update([&](IniDocument& options) { options.writeString(kSection, kFolderKey, folder); }, nullptr);
}
