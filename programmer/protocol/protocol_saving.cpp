#include "programmer/protocol/protocol_saving.h"

#include "common/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <sys/stat.h>

namespace {

constexpr int kMaxCandidates = 9999;
constexpr qsizetype kMaxFileNameBytes = 255;  // NAME_MAX of Linux file systems, in UTF-8 bytes

// Read-write for whom the user's umask allows, as any new document gets.
QFileDevice::Permissions documentPermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

QString sanitised(const QString& serial) {
    QString out;
    for (QChar ch : serial.trimmed()) {
        const bool bad = ch.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(ch);
        out += bad ? QChar(u'_') : ch;
    }
    return out;
}

}  // namespace

QString protocolCandidateName(const QString& serialNumber, int n) {
    QString serial = sanitised(serialNumber);
    const QString number = n > 1 ? QStringLiteral(" (%1)").arg(n) : QString();
    const QString suffix = number + QStringLiteral(".docx");
    // A long serial is cut to fit the file system's name limit; the document
    // itself keeps it whole.
    const qsizetype room = kMaxFileNameBytes - (QStringLiteral("Протокол ") + suffix).toUtf8().size();
    if (serial.toUtf8().size() > room) {
        qsizetype bytes = 0;
        qsizetype keep = 0;
        while (keep < serial.size()) {
            const qsizetype width = serial[keep].isHighSurrogate() && keep + 1 < serial.size() ? 2 : 1;
            const qsizetype more = serial.mid(keep, width).toUtf8().size();
            if (bytes + more > room) break;
            bytes += more;
            keep += width;
        }
        serial = serial.left(keep).trimmed();
    }
    const QString base = serial.isEmpty() ? QStringLiteral("Протокол") : QStringLiteral("Протокол ") + serial;
    return base + suffix;
}

QString protocolFileName(const QString& serialNumber) {
    return protocolCandidateName(serialNumber, 1);
}

QString defaultDocumentsFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

Result<QString> saveNewProtocolFile(const QString& folder, const QString& serialNumber,
                                    const QByteArray& bytes) {
    const QString where = QDir::toNativeSeparators(folder);
    if (!QDir().mkpath(folder)) return Failure{QStringLiteral("Не удалось создать папку %1").arg(where)};

    // Named as every temporary beside a target is, so that one left by a
    // killed save goes at the next save into the folder.
    removeStaleTemporaries(folder);
    QTemporaryFile temp(
        QDir(folder).filePath(temporaryNamePrefix(QStringLiteral(".protocol")) + QStringLiteral("XXXXXX")));
    if (!temp.open())
        return Failure{
            QStringLiteral("Не удалось записать протокол в папку %1: %2").arg(where, temp.errorString())};
    if (temp.write(bytes) != bytes.size() || !temp.flush()) {
        const QString reason = temp.errorString();
        return Failure{QStringLiteral("Не удалось записать протокол в папку %1: %2").arg(where, reason)};
    }
    temp.close();
    // QTemporaryFile makes its file for the owner alone.
    if (!temp.setPermissions(documentPermissions()))
        return Failure{
            QStringLiteral("Не удалось записать протокол в папку %1: %2").arg(where, temp.errorString())};

    // A name is taken by anything that stands there, a dangling symbolic link too.
    auto taken = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    for (int n = 1; n <= kMaxCandidates; ++n) {
        const QString path = QDir(folder).filePath(protocolCandidateName(serialNumber, n));
        if (taken(path)) continue;
        // QFile::rename refuses an existing target (and on Linux renames without replacing).
        if (temp.rename(path)) {
            temp.setAutoRemove(false);
            return path;
        }
        if (taken(path)) continue;  // someone else took the name meanwhile
        return Failure{QStringLiteral("Не удалось сохранить протокол %1: %2")
                           .arg(QDir::toNativeSeparators(path), temp.errorString())};
    }
    return Failure{QStringLiteral("В папке %1 нет свободного имени для протокола").arg(where)};
}
