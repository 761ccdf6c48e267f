#pragma once
// Whether a station answers on a device, for a fleet waiting for the next
// station on a port: the port search's probe (175, any answer within 100 ms,
// then 5). The port stays open between probes, so only the first one waits
// the search's settling second and a newly connected station is seen within
// a probe and a pause; it is closed before the port's exchange opens it.

#include "common/serial_link.h"

#include <QString>
#include <atomic>
#include <memory>

class PresenceProbe {
public:
    explicit PresenceProbe(QString device);
    // Over a line the caller keeps (the tests' in-process line).
    PresenceProbe(QString device, SerialLink& link);
    ~PresenceProbe() { close(); }
    PresenceProbe(const PresenceProbe&) = delete;
    PresenceProbe& operator=(const PresenceProbe&) = delete;

    // Opens the port when it is closed (false when it does not open).
    bool answers(const std::atomic<bool>* cancel);
    // Lets the port go, for an exchange.
    void close();

private:
    QString device_;
    std::unique_ptr<SerialLink> owned_;
    SerialLink* link_;
};
