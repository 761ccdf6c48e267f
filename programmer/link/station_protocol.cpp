/*
 * Ties both exchanges with a station to one owned serial link: write and read pass the link, the
 * device name and the same line history to writeImage and readImage and return their results
 * unchanged.
 */
#include "programmer/link/station_protocol.h"

SerialStationProtocol::SerialStationProtocol(std::unique_ptr<SerialLink> link, QString device)
    : link_(std::move(link)), device_(std::move(device)) {}

WriteResult SerialStationProtocol::write(const StationImage& image, const TransferEvents& events,
                                         const std::atomic<bool>* cancel) {
    return writeImage(*link_, device_, image, events, cancel, &history_);
}

ReadResult SerialStationProtocol::read(const TransferEvents& events, const std::atomic<bool>* cancel) {
    return readImage(*link_, device_, events, cancel, &history_);
}

std::unique_ptr<StationProtocol> openStationProtocol(const QString& device) {
    return std::make_unique<SerialStationProtocol>(makeSerialLink(), device);
}
