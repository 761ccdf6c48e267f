#pragma once
// A hex trace of the serial traffic with time stamps, for the day a station in
// the field misbehaves. Switched on by the options file: section "All",
// key "Trace" = 1; the lines go to "trace.log" in the configuration folder.

#include "common/serial_link.h"

#include <QString>
#include <memory>

// Wraps a link so that every byte sent and received, every open, close,
// discard and time-out is written to the trace file at tracePath.
std::unique_ptr<SerialLink> makeTracedLink(std::unique_ptr<SerialLink> inner, const QString& tracePath);

// The link itself, or the link wrapped in a trace when the setting is on.
std::unique_ptr<SerialLink> withTraceIfEnabled(std::unique_ptr<SerialLink> inner);

bool traceEnabled();
QString traceFilePath();
