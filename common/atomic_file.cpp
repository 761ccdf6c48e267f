/*
 * Replaces a file's content in one step, so that a reader or a crash meets the old bytes or the
 * new ones, not a half-written file. A save follows symbolic links to the final target and then
 * looks at its kind. A regular or absent file is written as a temporary neighbour, synced and
 * renamed over the target; devices, FIFOs, sockets and descriptor links get the bytes directly,
 * without that guarantee. Temporary names carry the process id, by which a later save in the same
 * folder recognises and deletes what dead processes left. Error messages name the path as the
 * caller gave it.
 */
#include "common/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

QString failedMessage(const QString& path, int err) {
    return QStringLiteral("Не удается записать файл \"%1\": %2").arg(path, fileErrorReason(err));
}

// write may accept only part of the data, as pipes and sockets often do, so the loop advances by
// what was taken until nothing is left. A signal before any byte was taken (EINTR) is retried; on
// other errors errno is left for the caller.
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

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // A slash at position 0 means the file lies in the root, where cutting at the slash would give
    // an empty name. "/a/b.ini" gives "/a".
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Where a save goes once symbolic links are followed.
struct SaveTarget {
    QByteArray path;      // the final target, absolute; may not exist yet
    bool stream = false;  // a link into a process's open files (/dev/stdout)
    int error = 0;        // errno of a link that cannot be followed
};

SaveTarget resolveLinks(const QString& given) {
    SaveTarget target{QFile::encodeName(QFileInfo(given).absoluteFilePath())};
    // The hop limit turns a ring of links into ELOOP instead of an endless loop. The walk ends
    // normally at the first name that is not a link or does not exist, which is how a new file
    // gets its target.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(target.path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        QByteArray next(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(target.path.constData(), next.data(), static_cast<size_t>(next.size()));
        if (n < 0) return {target.path, false, errno};
        next.truncate(n);
        // An open file of a process is not a name to rename over: the link
        // stands for the descriptor itself.
        if (next.startsWith("/proc/") || next.startsWith("/dev/fd/")) target.stream = true;
        if (target.stream) return target;
        // A relative link counts from the folder that holds the link, not from the working
        // directory: "/a/x" pointing to "b/y" becomes "/a/b/y".
        target.path = next.startsWith('/') ? next : folderOf(target.path) + '/' + next;
        target.path = QFile::encodeName(QDir::cleanPath(QFile::decodeName(target.path)));
    }
    return {target.path, false, ELOOP};
}

int connectToSocket(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because one byte must remain for the terminating
    // zero, which the zeroed structure supplies.
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close may change errno, so the reason for the failed connect is put aside and restored
        // for the caller's message.
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// A device, FIFO, socket or a process's open file: the bytes go straight in.
Result<> writeStream(const QString& path, const QByteArray& name, const QByteArray& bytes, bool socket,
                     bool descriptorLink) {
    const int fd =
        socket ? connectToSocket(name)
               : ::open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (descriptorLink ? O_APPEND : 0));
    if (fd < 0) return Failure{failedMessage(path, errno)};
    if (!writeAll(fd, bytes)) {
        const int err = errno;
        ::close(fd);
        return Failure{failedMessage(path, err)};
    }
    if (::close(fd) != 0 && errno != EINTR) return Failure{failedMessage(path, errno)};
    return {};
}

QByteArray temporaryName(const QByteArray& target) {
    const QByteArray folder = folderOf(target);
    const QString name = QFile::decodeName(target.mid(folder.size() + 1));
    return folder + '/' + QFile::encodeName(temporaryNamePrefix(name)) +
           QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// Whether the user may not write to a regular file: for root, whom the
// permissions do not stop, a file without any write bit counts as protected.
bool writeProtected(const QByteArray& name, const struct stat& st) {
    if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
    // Only EACCES counts as protection. Another failure, such as a read-only file system, returns
    // false here and is reported with its own reason when the temporary file is created.
    return ::access(name.constData(), W_OK) != 0 && errno == EACCES;
}

Result<> replaceRegular(const QString& path, const QByteArray& targetName, const QByteArray& bytes,
                        WriteProtection protection) {
    struct stat old {};
    // When nothing stands at the target there is no owner or mode to carry over, and the new file
    // keeps 0666 as reduced by the umask. Any other WriteProtection value skips both refusals
    // below.
    const bool replacing = ::stat(targetName.constData(), &old) == 0;
    if (replacing && protection == WriteProtection::Respect) {
        if (writeProtected(targetName, old)) return Failure{QString::fromUtf8(kWriteProtectedText) + path};
        // A rename would part the file from its other names: they would keep
        // the old content.
        if (old.st_nlink > 1)
            return Failure{
                QStringLiteral("Не удается записать файл \"%1\": у файла есть другие имена (жесткие "
                               "ссылки, %2), замена отделила бы его от них")
                    .arg(path, QString::number(old.st_nlink))};
    }
    const QByteArray folder = folderOf(targetName);
    removeStaleTemporaries(QFile::decodeName(folder));

    QByteArray tempName;
    int fd = -1;
    // O_EXCL makes open fail on a name already in use instead of writing into another's file. Only
    // that case is worth another random name; other errors would repeat, so they end the loop at
    // once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tempName = temporaryName(targetName);
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int err = errno;
        // The temporary file is created in the target's folder, so a refusal here concerns the
        // folder's permissions, not those of the file, and the message says so.
        if (err == EACCES || err == EPERM)
            return Failure{
                QStringLiteral("Не удается записать файл \"%1\": нет прав на запись в папку \"%2\"")
                    .arg(path, QFile::decodeName(folder))};
        return Failure{failedMessage(path, err)};
    }

    bool ok = writeAll(fd, bytes);
    // The owner first: a change of owner clears the set-id bits of the mode.
    if (ok && replacing && ::geteuid() == 0) ok = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    // The mode is set explicitly because the umask applied when the file was created. The mask
    // 07777 keeps the permission and set-id bits and drops the file type.
    if (ok && replacing) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // The data must reach the disk before the rename. In the other order a power cut could leave
    // the target's name on an empty or incomplete file.
    if (ok) ok = ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    // The descriptor is closed on success and failure alike, but a close error counts only if
    // nothing failed before, so the first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // Both names are in one folder, so the rename is a single step within a file system: the
    // target's name goes from the old content to the new without a moment when it is missing.
    if (ok && ::rename(tempName.constData(), targetName.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        return Failure{failedMessage(path, err)};
    }
    // The rename itself reaches the disk with the folder.
    if (const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

}  // namespace

// Yields the file name, the marker, the process id and a dash; temporaryName adds the random part.
// removeStaleTemporaries takes this form apart again, so the two must change together.
QString temporaryNamePrefix(const QString& fileName) {
    return fileName + QString::fromLatin1(kAtomicTempMarker) + QString::number(::getpid()) + QLatin1Char('-');
}

bool processIsRunning(qint64 pid) {
    // Signal 0 delivers nothing and only tests for existence. EPERM means that the process exists
    // but belongs to another user. The pid > 0 test is needed because kill gives 0 and negative
    // numbers the meaning of process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

void removeStaleTemporaries(const QString& folder) {
    const QString marker = QString::fromLatin1(kAtomicTempMarker);
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QLatin1Char('*') + marker + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        // The last marker is used because the file's own name may contain the same text. What
        // follows it has the form "1234-k3x9", where the part before the dash is the process id.
        const QString rest = name.mid(name.lastIndexOf(marker) + marker.size());
        bool numeric = false;
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&numeric);
        // Deletes only what surely belongs to a dead process. Names without a number or a dash are
        // kept, and so are this process's own files, which another save may still be writing.
        if (numeric && rest.contains(QLatin1Char('-')) && pid != ::getpid() && !processIsRunning(pid))
            QFile::remove(dir.filePath(name));
    }
}

QString fileErrorReason(int err) {
    switch (err) {
        case ENOENT:
            return QStringLiteral("нет такого файла или папки");
        case EACCES:
        case EPERM:
            return QStringLiteral("нет прав доступа");
        case EROFS:
            return QStringLiteral("файловая система только для чтения");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("нет места на диске");
        case EISDIR:
            return QStringLiteral("это папка, а не файл");
        case ENOTDIR:
            return QStringLiteral("часть пути не является папкой");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя файла");
        case EBUSY:
            return QStringLiteral("файл занят");
        case EEXIST:
            return QStringLiteral("файл уже существует");
        case EIO:
            return QStringLiteral("ошибка ввода-вывода");
        case ELOOP:
            return QStringLiteral("символические ссылки образуют петлю");
        case ENXIO:
            return QStringLiteral("на другом конце никто не принимает данные");
        case ECONNREFUSED:
            return QStringLiteral("сокет не принимает соединений");
        case EPIPE:
            return QStringLiteral("принимающая сторона закрыла канал");
        default:
            // An error not listed above keeps its number, so the message can still be traced to a
            // cause.
            return QStringLiteral("системная ошибка %1").arg(err);
    }
}

// This overload respects write protection whatever SaveFallback value it is given.
Result<> saveFileAtomically(const QString& path, const QByteArray& bytes, SaveFallback) {
    return saveFileAtomically(path, bytes, WriteProtection::Respect);
}

Result<> saveFileAtomically(const QString& path, const QByteArray& bytes, WriteProtection protection) {
    // Links come first, because a rename onto a link would replace the link itself and leave the
    // file it points to unchanged.
    const SaveTarget target = resolveLinks(path);
    if (target.error != 0) return Failure{failedMessage(path, target.error)};
    if (target.stream) return writeStream(path, target.path, bytes, false, true);
    struct stat st {};
    // A failed stat is no error here: the target may simply be new, and a missing folder shows up
    // when the temporary file is created. The kind must be known before replaceRegular, whose
    // rename would put a plain file in place of a device or FIFO.
    if (::stat(target.path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Failure{failedMessage(path, EISDIR)};
        if (!S_ISREG(st.st_mode)) return writeStream(path, target.path, bytes, S_ISSOCK(st.st_mode), false);
    }
    return replaceRegular(path, target.path, bytes, protection);
}
