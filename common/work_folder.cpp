/*
 * Makes temporary folders whose names carry the process id, and uses that id to find and delete
 * folders left by processes no longer running.
 */
#include "common/work_folder.h"

#include "common/atomic_file.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QLatin1StringView kWorkPrefix("t17k-");

}  // namespace

void removeStaleWorkFolders() {
    QDir temp(QDir::tempPath());
    for (const QString& name :
         temp.entryList({kWorkPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "t17k-<kind>-<pid>-<random>"
        const QStringList parts = name.split(QLatin1Char('-'));
        // "t17k-report-1234-Ab12Cd" gives four parts with the pid third; a kind containing "-"
        // would give five and never be removed.
        if (parts.size() != 4) continue;
        bool numeric = false;
        const qint64 pid = parts[2].toLongLong(&numeric);
        if (!numeric || pid == ::getpid() || processIsRunning(pid)) continue;
        struct stat st {};
        const QByteArray path = QFile::encodeName(temp.filePath(name));
        // lstat does not follow links, so a symbolic link with a matching name is skipped.
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        QDir(temp.filePath(name)).removeRecursively();
    }
}

std::unique_ptr<QTemporaryDir> makeWorkFolder(const QString& kind) {
    removeStaleWorkFolders();
    return std::make_unique<QTemporaryDir>(QDir::temp().filePath(
        kWorkPrefix + kind + QLatin1Char('-') + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
}
