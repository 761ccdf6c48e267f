#pragma once
// The serial line to a station: just the operations the programs use.
// One object per port; nothing opens automatically.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

struct SerialSettings {
    int baudRate = 1200;  // 8 data bits, no parity, 1 stop bit always
    int inputBufferSize = 100;
    int outputBufferSize = 100;
};

class SerialLink {
public:
    virtual ~SerialLink() = default;
    // Opens the device; on failure returns false and error() says why, naming
    // the device (and, for a permission problem, how to get access).
    virtual bool open(const QString& device, const SerialSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString error() const = 0;
    // Sends one byte (queued to the line at once).
    virtual bool sendByte(std::uint8_t byte) = 0;
    // True when a received byte is waiting.
    virtual bool byteWaiting() = 0;
    // Takes one waiting byte; nothing when none is waiting.
    virtual std::optional<std::uint8_t> takeByte() = 0;
    // Waits up to timeoutMs for a byte and takes it; nothing on time-out or
    // when the line broke (then isOpen() turns false).
    virtual std::optional<std::uint8_t> waitByte(int timeoutMs) = 0;
    virtual void discardInput() = 0;
    virtual void discardOutput() = 0;
    // Blocks until everything sent has left the port (or timeoutMs passed).
    virtual bool flush(int timeoutMs) = 0;
};

// The QSerialPort implementation.
std::unique_ptr<SerialLink> makeSerialLink();

// The device that port number n (1..7, "COM1".."COM7") stands for: the options
// file's section "Ports", key "COMn", else the n-th serial device the system
// lists (USB adapters first, then built-in ports). Empty when there is none.
QString devicePathForPort(int portNumber);
class IniDocument;
// The same with the options file's text given.
QString devicePathForPort(int portNumber, const IniDocument& options);
