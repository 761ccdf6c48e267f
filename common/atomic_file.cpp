#include "common/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

namespace {

QString failedMessage(const QString& path, int err) {
    return QStringLiteral("Не удается записать файл \"%1\": %2").arg(path, fileErrorReason(err));
}

bool processAlive(qint64 pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Temporary files of this target whose program is gone.
void removeStaleTemporaries(const QFileInfo& target) {
    const QString prefix = target.fileName() + QString::fromLatin1(kAtomicTempMarker);
    const QDir dir = target.absoluteDir();
    for (const QString& name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QString rest = name.mid(prefix.size());
        bool numeric = false;
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&numeric);
        if (numeric && pid != ::getpid() && !processAlive(pid)) QFile::remove(dir.filePath(name));
    }
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

}  // namespace

QString fileErrorReason(int err) {
    switch (err) {
        case ENOENT: return QStringLiteral("нет такого файла или папки");
        case EACCES:
        case EPERM: return QStringLiteral("нет прав доступа");
        case EROFS: return QStringLiteral("файловая система только для чтения");
        case ENOSPC:
        case EDQUOT: return QStringLiteral("нет места на диске");
        case EISDIR: return QStringLiteral("это папка, а не файл");
        case ENOTDIR: return QStringLiteral("часть пути не является папкой");
        case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
        case EBUSY: return QStringLiteral("файл занят");
        case EEXIST: return QStringLiteral("файл уже существует");
        case EIO: return QStringLiteral("ошибка ввода-вывода");
        default: return QStringLiteral("системная ошибка %1").arg(err);
    }
}

Result<> saveFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    if (target.isDir()) return Failure{failedMessage(path, EISDIR)};
    removeStaleTemporaries(target);

    struct stat old {};
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    const bool replacing = ::stat(targetName.constData(), &old) == 0;

    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tempName = targetName + kAtomicTempMarker + QByteArray::number(::getpid()) + '-' +
                   QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Failure{failedMessage(path, errno)};

    bool ok = writeAll(fd, bytes);
    if (ok && replacing) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok) ok = ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tempName.constData(), targetName.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        return Failure{failedMessage(path, err)};
    }
    return {};
}
