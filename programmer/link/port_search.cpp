#include "programmer/link/port_search.h"

#include "common/serial_link.h"
#include "programmer/link/cancellable_pause.h"

#include <QFile>
#include <QSerialPort>
#include <QThread>


namespace {

// One device opened for this program alone: QSerialPort takes the device's
// lock and asks the driver for exclusive use, and refuses a device that
// another program holds.
class ProbeDevice {
public:
    bool open(const QString& path) {
        if (path.isEmpty() || !QFile::exists(path)) return false;
        port_.setPortName(path);
        return port_.open(QIODevice::ReadWrite);
    }

    // 1200 baud, no parity, one stop bit. Failures are not reported: the
    // probe goes on.
    void setLine() {
        port_.setBaudRate(1200);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        port_.clear();
    }

    // A write of one byte gives up after 10 ms.
    void send(unsigned char byte) {
        const char c = static_cast<char>(byte);
        if (port_.write(&c, 1) == 1) port_.waitForBytesWritten(10);
    }

    // A read of one byte: 100 ms between bytes, 100 ms + 1 ms a byte in all.
    bool receiveOne() {
        if (port_.bytesAvailable() == 0) port_.waitForReadyRead(101);
        char c = 0;
        return port_.read(&c, 1) == 1;
    }

    void close() { port_.close(); }

private:
    QSerialPort port_;
};

}  // namespace

int searchStationPort(const std::function<QString(int)>& deviceForPort, const std::atomic<bool>* cancel,
                      std::vector<PortSearchStep>* steps) {
    for (int port = 1; port <= kSearchPortCount; ++port) {
        if (transferCancelled(cancel)) return 0;
        PortSearchStep step;
        step.port = port;
        step.device = deviceForPort ? deviceForPort(port) : devicePathForPort(port);
        ProbeDevice device;
        step.opened = device.open(step.device);
        if (step.opened) {
            device.setLine();
            const bool waited = transferPause(kSearchSettleMs, cancel);
            if (waited) {
                device.send(kSearchProbe);
                QThread::msleep(kSearchAnswerWaitMs);
                step.answered = device.receiveOne();
            }
            device.send(kSearchClose);
            device.close();
            if (!waited) return 0;
        }
        if (steps) steps->push_back(step);
        if (step.answered) return port;
    }
    return 0;
}
