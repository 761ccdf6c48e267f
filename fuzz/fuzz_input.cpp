/*
 * Copies raw input into Qt bytes, points the XDG folders at a temporary one and aborts on a broken
 * invariant.
 */
#include "fuzz/fuzz_input.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    // A deep copy; the explicit size keeps embedded NUL bytes.
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString useScratchFolders() {
    // Static, so later calls reuse one folder; it is deleted at normal exit but stays after
    // abort(), which runs no destructors.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/t17k-fuzz-XXXXXX"));
    const QByteArray path = QFile::encodeName(folder.path());
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_DATA_HOME", path + "/data");
    QDir().mkpath(folder.path() + QStringLiteral("/config/sorvel-t17k"));
    QDir().mkpath(folder.path() + QStringLiteral("/data/sorvel-t17k"));
    return folder.path();
}

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

}  // namespace fuzz
