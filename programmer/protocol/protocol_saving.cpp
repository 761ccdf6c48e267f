#include "programmer/protocol/protocol_saving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

namespace {

constexpr int kMaxCandidates = 9999;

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
    const QString serial = sanitised(serialNumber);
    QString base = serial.isEmpty() ? QStringLiteral("Протокол") : QStringLiteral("Протокол ") + serial;
    if (n > 1) base += QStringLiteral(" (%1)").arg(n);
    return base + QStringLiteral(".docx");
}

QString protocolFileName(const QString& serialNumber) { return protocolCandidateName(serialNumber, 1); }

QString defaultDocumentsFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

SavedFile saveNewProtocolFile(const QString& folder, const QString& serialNumber, const QByteArray& bytes) {
    const QString where = QDir::toNativeSeparators(folder);
    if (!QDir().mkpath(folder))
        return {{}, QStringLiteral("Не удалось создать папку %1").arg(where)};

    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".protocol-XXXXXX.part")));
    if (!temp.open())
        return {{}, QStringLiteral("Не удалось записать протокол в папку %1: %2").arg(where, temp.errorString())};
    if (temp.write(bytes) != bytes.size() || !temp.flush()) {
        const QString reason = temp.errorString();
        return {{}, QStringLiteral("Не удалось записать протокол в папку %1: %2").arg(where, reason)};
    }
    temp.close();

    for (int n = 1; n <= kMaxCandidates; ++n) {
        const QString path = QDir(folder).filePath(protocolCandidateName(serialNumber, n));
        if (QFileInfo::exists(path)) continue;
        // QFile::rename refuses an existing target (and on Linux renames without replacing).
        if (temp.rename(path)) {
            temp.setAutoRemove(false);
            return {path, {}};
        }
        if (QFileInfo::exists(path)) continue;  // someone else took the name meanwhile
        return {{}, QStringLiteral("Не удалось сохранить протокол %1: %2")
                        .arg(QDir::toNativeSeparators(path), temp.errorString())};
    }
    return {{}, QStringLiteral("В папке %1 нет свободного имени для протокола").arg(where)};
}
