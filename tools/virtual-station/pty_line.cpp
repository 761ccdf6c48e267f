#include "pty_line.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace vstation {

PtyLine::~PtyLine() { close(); }

bool PtyLine::open(const QString& linkPath, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        hangUp();
        return false;
    };
    hangUp();
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B1200);
    cfsetospeed(&raw, B1200);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0)
        return fail(QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slavePath_ = QString::fromLocal8Bit(name);

    // Replace the link in one step so that a program never finds it missing.
    const QByteArray link = QFile::encodeName(linkPath);
    const QByteArray temp = link + ".new";
    ::unlink(temp.constData());
    if (::symlink(name, temp.constData()) != 0 || ::rename(temp.constData(), link.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(temp.constData());
        return fail(QStringLiteral("cannot make the link %1: %2").arg(linkPath, why));
    }
    linkPath_ = linkPath;
    return true;
}

void PtyLine::hangUp() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
}

void PtyLine::close() {
    hangUp();
    if (!linkPath_.isEmpty()) {
        const QByteArray link = QFile::encodeName(linkPath_);
        char target[256] = {};
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        // Only our own link is removed; someone may have reused the name.
        if (n > 0 && QString::fromLocal8Bit(target, n) == slavePath_) ::unlink(link.constData());
        linkPath_.clear();
    }
}

}  // namespace vstation
