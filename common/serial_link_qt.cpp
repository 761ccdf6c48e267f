// The serial line over QSerialPort. Used without an event loop: received bytes
// are pulled in by waitForReadyRead, sent bytes pushed out by flush().

#include "common/serial_link.h"
#include "common/serial_trace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {

// ---- platform-specific bits -------------------------------------------------

// Asks the driver to hand over received bytes at once instead of after its
// usual few-millisecond batching; drivers without the setting are left alone.
void requestLowLatency(QSerialPort& port) {
#if defined(Q_OS_LINUX)
    const int fd = static_cast<int>(port.handle());
    serial_struct info{};
    if (fd < 0 || ::ioctl(fd, TIOCGSERIAL, &info) != 0) return;
    info.flags |= ASYNC_LOW_LATENCY;
    (void)::ioctl(fd, TIOCSSERIAL, &info);
#else
    (void)port;
#endif
}

// True when the user may read and write the device (so a refused open means
// another program holds it).
bool deviceAccessible(const QString& device) {
#if defined(Q_OS_UNIX)
    return ::access(QFileInfo(device).absoluteFilePath().toLocal8Bit().constData(), R_OK | W_OK) == 0;
#else
    Q_UNUSED(device);
    return true;
#endif
}

// False for what exists but cannot be a serial line (a plain file, a pipe).
bool characterDevice(const QString& device) {
#if defined(Q_OS_UNIX)
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0) return true;  // let the open say why
    return S_ISCHR(info.st_mode);
#else
    Q_UNUSED(device);
    return true;
#endif
}

// The device as the user gave it: on Unix QSerialPort would look a bare name
// up under /dev, so a relative path is made absolute here first.
QString deviceAsGiven(const QString& device) {
#if defined(Q_OS_UNIX)
    if (QDir::isRelativePath(device)) return QFileInfo(device).absoluteFilePath();
#endif
    return device;
}

QString permissionAdvice() {
#if defined(Q_OS_LINUX)
    return QStringLiteral(" Добавьте пользователя в группу \"dialout\" (sudo usermod -aG dialout $USER) "
                          "и войдите в систему заново.");
#else
    return {};
#endif
}

// -----------------------------------------------------------------------------

QString openErrorReason(const QString& device, const QSerialPort& port) {
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Устройство %1 не найдено.").arg(device);
    case QSerialPort::PermissionError:
        if (!QFileInfo::exists(device)) return QStringLiteral("Устройство %1 не найдено.").arg(device);
        if (deviceAccessible(device))
            return QStringLiteral("Устройство %1 занято другой программой.").arg(device);
        return QStringLiteral("Нет доступа к устройству %1.").arg(device) + permissionAdvice();
    default: {
        const QString cannot = QStringLiteral("Не удалось открыть устройство %1: ").arg(device);
        if (!QFileInfo::exists(device)) return QStringLiteral("Устройство %1 не найдено.").arg(device);
        if (QFileInfo(device).isDir()) return cannot + QStringLiteral("это папка, а не последовательный порт.");
        if (!characterDevice(device) || port.error() == QSerialPort::UnsupportedOperationError)
            return cannot + QStringLiteral("это не последовательный порт.");
        return cannot + port.errorString();
    }
    }
}

// Every failed open names the command that shows what stands in the way.
QString openErrorText(const QString& device, const QSerialPort& port) {
    return openErrorReason(device, port) + QStringLiteral(" Подробнее о линии: t17k doctor --port %1").arg(device);
}

class QtSerialLink final : public SerialLink {
public:
    bool open(const QString& device, const SerialSettings& settings) override {
        close();
        error_.clear();
        if (device.isEmpty()) {
            error_ = QStringLiteral("Не задано устройство порта. Какие устройства есть, покажет t17k doctor.");
            return false;
        }
        device_ = device;
        port_.setPortName(deviceAsGiven(device));
        if (!port_.open(QIODevice::ReadWrite)) {
            error_ = openErrorText(device, port_);
            return false;
        }
        port_.setBaudRate(settings.baudRate);
        port_.setDataBits(QSerialPort::Data8);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        port_.setReadBufferSize(settings.inputBufferSize);
        outputBufferSize_ = settings.outputBufferSize;
        requestLowLatency(port_);
        // Bytes left in the driver from an earlier session are no answer to us.
        port_.clear(QSerialPort::AllDirections);
        return true;
    }

    void close() override {
        if (port_.isOpen()) port_.close();
    }

    bool isOpen() const override { return port_.isOpen(); }
    QString error() const override { return error_; }

    bool sendByte(std::uint8_t byte) override {
        if (!port_.isOpen()) return false;
        const char c = static_cast<char>(byte);
        if (port_.write(&c, 1) != 1) return checkLine();
        port_.flush();
        if (port_.bytesToWrite() >= outputBufferSize_) port_.waitForBytesWritten(100);
        return checkLine();
    }

    bool byteWaiting() override {
        if (!port_.isOpen()) return false;
        if (port_.bytesAvailable() > 0) return true;
        port_.waitForReadyRead(0);
        checkLine();
        return port_.isOpen() && port_.bytesAvailable() > 0;
    }

    std::optional<std::uint8_t> takeByte() override {
        if (!byteWaiting()) return std::nullopt;
        char c = 0;
        if (port_.read(&c, 1) != 1) return std::nullopt;
        return static_cast<std::uint8_t>(c);
    }

    std::optional<std::uint8_t> waitByte(int timeoutMs) override {
        if (!port_.isOpen()) return std::nullopt;
        QDeadlineTimer deadline(timeoutMs < 0 ? 0 : timeoutMs);
        while (port_.bytesAvailable() == 0) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0) {
                if (!byteWaiting()) return std::nullopt;
                break;
            }
            port_.waitForReadyRead(static_cast<int>(left));
            if (!checkLine()) return std::nullopt;
        }
        char c = 0;
        if (port_.read(&c, 1) != 1) return std::nullopt;
        return static_cast<std::uint8_t>(c);
    }

    void discardInput() override {
        if (!port_.isOpen()) return;
        port_.clear(QSerialPort::Input);
        port_.readAll();
    }

    void discardOutput() override {
        if (port_.isOpen()) port_.clear(QSerialPort::Output);
    }

    bool flush(int timeoutMs) override {
        if (!port_.isOpen()) return false;
        QDeadlineTimer deadline(timeoutMs);
        port_.flush();
        while (port_.bytesToWrite() > 0 && !deadline.hasExpired())
            port_.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
        return checkLine() && port_.bytesToWrite() == 0;
    }

private:
    // A peer that hung up shows as a read or resource error with the port
    // still open: close it so that callers see the broken line.
    bool checkLine() {
        const auto e = port_.error();
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError || e == QSerialPort::WriteError) {
            error_ = QStringLiteral("Связь через %1 прервана: линия отключена (кабель вынут, адаптер отсоединен "
                                    "или станция выключена).")
                         .arg(device_);
            port_.close();
            port_.clearError();
            return false;
        }
        if (e != QSerialPort::NoError) port_.clearError();
        return port_.isOpen();
    }

    QSerialPort port_;
    QString device_;
    QString error_;
    qint64 outputBufferSize_ = 100;
};

}  // namespace

std::unique_ptr<SerialLink> makeSerialLink() { return withTraceIfEnabled(std::make_unique<QtSerialLink>()); }
