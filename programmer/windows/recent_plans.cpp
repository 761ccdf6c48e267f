/*
 * Keeps the newest-first list of plan files and the last used folder in the options file, one key
 * for each plan and one for the folder. Reads load the file afresh and answer with an empty list
 * or the home folder when it cannot be loaded. Both changes go through one cycle of load, change
 * and save, which carries the other sections along as loaded.
 */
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

// An empty value is skipped, and of equal paths the first, newest one stays.
QStringList storedPlans(const IniDocument& options) {
    QStringList plans;
    for (int n = 1; n <= kRecentPlanCount; ++n) {
        const QString path = options.readString(kSection, planKey(n), QString());
        if (!path.isEmpty() && !plans.contains(path)) plans << path;
    }
    return plans;
}

// Only this section changes: the options file is shared with the tuning tool.
Result<> update(const std::function<void(IniDocument&)>& change) {
    const QString path = optionsPath();
    IniDocument options;
    // A missing file starts an empty document, but one that exists and fails to load ends here,
    // before the save could replace it.
    if (auto loaded = loadIniFile(path))
        options = std::move(loaded).value();
    else if (QFileInfo::exists(path))
        return Failure{loaded.error()};
    change(options);
    return saveIniFile(path, options);
}

}  // namespace

QStringList recentPlans() {
    const Result<IniDocument> options = loadIniFile(optionsPath());
    if (!options) return {};
    QStringList plans;
    for (const QString& path : storedPlans(*options))
        if (QFileInfo::exists(path)) plans << path;
    return plans;
}

Result<> rememberPlan(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return update([&](IniDocument& options) {
        QStringList plans = storedPlans(options);
        // The plan is moved, not doubled: with A, B, C stored, remembering C gives C, A, B. A
        // ninth path falls off, and unused keys are written empty.
        plans.removeAll(absolute);
        plans.prepend(absolute);
        for (int n = 1; n <= kRecentPlanCount; ++n)
            options.writeString(kSection, planKey(n), n <= plans.size() ? plans[n - 1] : QString());
        options.writeString(kSection, kFolderKey, QFileInfo(absolute).absolutePath());
    });
}

QString lastPlanFolder() {
    const Result<IniDocument> options = loadIniFile(optionsPath());
    const QString folder = options ? options->readString(kSection, kFolderKey, QString()) : QString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

Result<> rememberFolder(const QString& folder) {
    return update([&](IniDocument& options) { options.writeString(kSection, kFolderKey, folder); });
}
