#pragma once
// Whether a station answers on a device, for a fleet waiting for the next
// station on a port: the port search's probe (175 after a settling second,
// any answer within 100 ms, then 5). Opens the link and always closes it.

#include "common/serial_link.h"

#include <QString>
#include <atomic>

bool stationAnswers(SerialLink& link, const QString& device, const std::atomic<bool>* cancel);
