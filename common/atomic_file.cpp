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

bool readAll(int fd, QByteArray& bytes) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        bytes.append(chunk, n);
    }
}

// From offset 0, then cut to the new length and flushed.
bool rewriteWhole(int fd, const QByteArray& bytes) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes) && ::ftruncate(fd, bytes.size()) == 0 &&
           ::fsync(fd) == 0;
}

QByteArray temporaryName(const QByteArray& base) {
    return base + kAtomicTempMarker + QByteArray::number(::getpid()) + '-' +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// The target rewritten where it stands, for a folder that takes no new files.
Result<> saveInPlace(const QString& path, const QByteArray& targetName, const QByteArray& bytes) {
    const int fd = ::open(targetName.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return Failure{failedMessage(path, errno)};
    QByteArray old;
    if (!readAll(fd, old)) {
        const int err = errno;
        ::close(fd);
        return Failure{failedMessage(path, err)};
    }
    // The copy of the old content lives until the new content is flushed.
    const QByteArray backupName =
        temporaryName(QFile::encodeName(QDir(QDir::tempPath()).filePath(QFileInfo(path).fileName())));
    const int backup = ::open(backupName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (backup < 0 || !writeAll(backup, old) || ::fsync(backup) != 0) {
        const int err = errno;
        if (backup >= 0) {
            ::close(backup);
            ::unlink(backupName.constData());
        }
        ::close(fd);
        return Failure{QStringLiteral("Не удается записать файл \"%1\": папка закрыта для записи, а копию прежнего "
                                      "содержимого сохранить негде (%2)")
                           .arg(path, fileErrorReason(err))};
    }
    ::close(backup);
    if (rewriteWhole(fd, bytes)) {
        ::close(fd);
        ::unlink(backupName.constData());
        return {};
    }
    const int err = errno;
    const bool restored = rewriteWhole(fd, old);
    ::close(fd);
    if (restored) {
        ::unlink(backupName.constData());
        return Failure{failedMessage(path, err)};
    }
    return Failure{QStringLiteral("Не удается записать файл \"%1\": %2; прежнее содержимое сохранено в \"%3\"")
                       .arg(path, fileErrorReason(err), QFile::decodeName(backupName))};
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

Result<> saveFileAtomically(const QString& path, const QByteArray& bytes, SaveFallback fallback) {
    const QFileInfo target(path);
    if (target.isDir()) return Failure{failedMessage(path, EISDIR)};
    removeStaleTemporaries(target);

    struct stat old {};
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    const bool replacing = ::stat(targetName.constData(), &old) == 0;

    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tempName = temporaryName(targetName);
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int err = errno;
        if (fallback == SaveFallback::InPlace && replacing && (err == EACCES || err == EPERM) &&
            ::access(targetName.constData(), W_OK) == 0)
            return saveInPlace(path, targetName, bytes);
        if (err == EACCES || err == EPERM)
            return Failure{QStringLiteral("Не удается записать файл \"%1\": нет прав на запись в папку \"%2\"")
                               .arg(path, target.absolutePath())};
        return Failure{failedMessage(path, err)};
    }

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
