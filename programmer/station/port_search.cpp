/*
 * Looks for the station by trying the serial ports in ascending order and returning the number of
 * the first one that sends back a byte after a probe. Each port is opened exclusively, set to 1200
 * baud, left to settle, probed and read, then sent a closing byte and released before the next is
 * tried. The result is 0 when no port answers or the search is cancelled. The waits block the
 * calling thread, and the cancel flag is atomic so that another thread can set it.
 */
#include "programmer/station/port_search.h"

#include "common/serial_link.h"

#include <QFile>
#include <QThread>
#include <algorithm>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// ---- platform-specific bits: one device opened for this program alone ----

#if defined(Q_OS_UNIX)
class ProbeDevice {
public:
    ~ProbeDevice() { close(); }

    // Only an existing device that nobody else holds.
    bool open(const QString& path) {
        if (path.isEmpty() || !QFile::exists(path)) return false;
        // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the port
        // from becoming the controlling terminal.
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return false;
        // The lock turns away programs that also use flock, while TIOCEXCL makes later ordinary
        // opens of the terminal fail. If either can't be had, the port counts as not opened.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd_, TIOCEXCL) != 0) {
            close();
            return false;
        }
        return true;
    }

    // 1200 baud, no parity, one stop bit; the data bits stay as they are.
    // Failures are not reported: the probe goes on.
    void setLine() {
        termios t{};
        if (::tcgetattr(fd_, &t) != 0) return;
        cfsetispeed(&t, B1200);
        cfsetospeed(&t, B1200);
        t.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CRTSCTS);
        // CLOCAL ignores the modem control lines, so a cable without them still works; CREAD
        // enables the receiver.
        t.c_cflag |= CREAD | CLOCAL;
        t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        // Without ICANON off, a single answer byte would be held back until a line end arrived.
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        ::tcsetattr(fd_, TCSANOW, &t);
    }

    // A write of one byte gives up after 10 ms.
    void send(unsigned char byte) {
        pollfd p{fd_, POLLOUT, 0};
        // A byte that can't be sent is dropped silently; the (void)! only quiets the unused-result
        // warning.
        if (::poll(&p, 1, 10) == 1 && (p.revents & POLLOUT)) (void)!::write(fd_, &byte, 1);
    }

    // A read of one byte: at most 100 ms between bytes, 100 ms + 1 ms a byte in all.
    bool receiveOne() {
        pollfd p{fd_, POLLIN, 0};
        // 101 ms is the 100 ms plus 1 ms for the one byte. POLLIN is tested as well because poll
        // also returns 1 for an error or hangup alone.
        if (::poll(&p, 1, 101) != 1 || !(p.revents & POLLIN)) return false;
        unsigned char byte = 0;
        return ::read(fd_, &byte, 1) == 1;
    }

    void close() {
        // Resetting the descriptor to -1 makes a repeated call harmless, which the destructor
        // relies on after an explicit close.
        if (fd_ < 0) return;
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};
#endif

// ---------------------------------------------------------------------------

bool wait(int ms, const std::atomic<bool>* cancel) {
    // Sleeps in slices of at most 20 ms so that a cancel is noticed soon: 50 ms becomes 20, 20 and
    // 10. The check after the loop catches a cancel during the last slice.
    for (int left = ms; left > 0; left -= 20) {
        if (cancel && cancel->load()) return false;
        QThread::msleep(static_cast<unsigned long>(std::min(left, 20)));
    }
    return !(cancel && cancel->load());
}

}  // namespace

int searchStationPort(const std::function<QString(int)>& deviceForPort, const std::atomic<bool>* cancel,
                      std::vector<PortSearchStep>* steps) {
    for (int port = 1; port <= kSearchPortCount; ++port) {
        if (cancel && cancel->load()) return 0;
        PortSearchStep step;
        step.port = port;
        step.device = deviceForPort ? deviceForPort(port) : devicePathForPort(port);
        ProbeDevice device;
        step.opened = device.open(step.device);
        if (step.opened) {
            device.setLine();
            const bool waited = wait(kSearchSettleMs, cancel);
            if (waited) {
                device.send(kSearchProbe);
                // This pause doesn't look at the cancel flag, so a port that answers is still
                // returned if the cancel comes now.
                QThread::msleep(kSearchAnswerWaitMs);
                step.answered = device.receiveOne();
            }
            // Goes out to each opened port, whether it answered, stayed silent or was cut short by
            // a cancel.
            device.send(kSearchClose);
            device.close();
            if (!waited) return 0;
        }
        // Stored before the return below, so the answering port is the last entry; a port
        // cancelled while settling is not listed.
        if (steps) steps->push_back(step);
        if (step.answered) return port;
    }
    return 0;
}
