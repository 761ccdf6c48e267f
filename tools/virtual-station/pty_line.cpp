#include "pty_line.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace vstation {
namespace {

// strerror shares one buffer between threads, and the serving thread opens the
// line again after a drop; strerror_r writes into ours. Both of its forms
// (GNU: the text; POSIX: a status) are taken.
[[maybe_unused]] const char* errorTextOf(const char* text, const char*) { return text; }
[[maybe_unused]] const char* errorTextOf(int status, const char* buffer) { return status == 0 ? buffer : "unknown error"; }

QString errorText(int err) {
    char buffer[256] = {};
    return QString::fromLocal8Bit(errorTextOf(::strerror_r(err, buffer, sizeof buffer), buffer));
}

}  // namespace

PtyLine::~PtyLine() { close(); }

Result<> PtyLine::open(const QString& linkPath) {
    auto fail = [&](const QString& why) {
        hangUp();
        return Failure{why};
    };
    hangUp();
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B1200);
    cfsetospeed(&raw, B1200);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0)
        return fail(QStringLiteral("openpty: %1").arg(errorText(errno)));
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slavePath_ = QString::fromLocal8Bit(name);

    // Replace the link in one step so that a program never finds it missing.
    const QByteArray link = QFile::encodeName(linkPath);
    const QByteArray temp = link + ".new";
    ::unlink(temp.constData());
    if (::symlink(name, temp.constData()) != 0 || ::rename(temp.constData(), link.constData()) != 0) {
        const QString why = errorText(errno);
        ::unlink(temp.constData());
        return fail(QStringLiteral("cannot make the link %1: %2").arg(linkPath, why));
    }
    linkPath_ = linkPath;
    return {};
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
