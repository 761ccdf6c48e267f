#pragma once
// The line protocol between the programmer and a station, behind one
// interface: the transfer window and t17k know only this. Today's stations
// speak one protocol (SerialStationProtocol: command 20 with one
// acknowledgement a byte, command 30 with one stream back); a second version
// of the line protocol is a second implementation beside it.

#include "programmer/link/link_transfer.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class StationProtocol {
public:
    virtual ~StationProtocol() = default;
    // "Запись данных ": the checked image into the station. Opens the line
    // and always closes it; cancel ends it within a byte.
    virtual WriteResult write(const StationImage& image, const TransferEvents& events,
                              const std::atomic<bool>* cancel) = 0;
    // "Чтение данных ": the station's image, as received.
    virtual ReadResult read(const TransferEvents& events, const std::atomic<bool>* cancel) = 0;
};

// Today's protocol over a serial link on a device.
class SerialStationProtocol : public StationProtocol {
public:
    SerialStationProtocol(std::unique_ptr<SerialLink> link, QString device);
    WriteResult write(const StationImage& image, const TransferEvents& events,
                      const std::atomic<bool>* cancel) override;
    ReadResult read(const TransferEvents& events, const std::atomic<bool>* cancel) override;

private:
    std::unique_ptr<SerialLink> link_;
    QString device_;
    LineHistory history_;
};

// How a window or a command gets the protocol of the station on a device.
using StationProtocolFactory = std::function<std::unique_ptr<StationProtocol>(const QString& device)>;
// The real one: the QSerialPort link and today's protocol.
std::unique_ptr<StationProtocol> openStationProtocol(const QString& device);
