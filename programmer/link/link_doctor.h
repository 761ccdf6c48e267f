#pragma once
// The link doctor: what stands between the programs and a station on this
// computer. The serial-device checks (common/serial_device_checks.h) and,
// for one device, the port search's probe with the station's answer timed.
// It changes nothing: only the probe opens a device, the way every transfer
// does.

#include "common/serial_device_checks.h"

#include <optional>

struct ProbeFacts {
    QString device;
    bool opened = false;
    QString openError;
    bool answered = false;
    int answerByte = -1;
    double replyMs = 0;  // from the 175 leaving to the answer byte
    std::optional<int> latencyBeforeMs;
    std::optional<int> latencyAfterMs;  // after the open's low-latency request
};

// The port search's probe on one device, opened as a transfer opens it:
// the settling pause, 175, the first answer byte within the search's wait, 5.
ProbeFacts probeStation(const QString& device, const DoctorRoots& roots = {});

// The whole report: the devices, the ports, the probe when there was one,
// and the verdict.
DoctorReport describeLinks(const DoctorFacts& facts, const std::optional<ProbeFacts>& probe = {});
