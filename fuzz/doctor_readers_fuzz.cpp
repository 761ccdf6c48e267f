// The link doctor's readers of the system (t17k doctor) on the texts of a
// USB adapter's files in /sys and of a process in /proc holding it. The
// input, split at its NUL bytes, is what those files say: the adapter's
// vendor, product, manufacturer and product name, its latency timer, the
// process's name and the fdinfo of its descriptor on /dev/ptmx. What must
// hold: every file is taken as it says, trimmed (a latency timer only when it
// is a number); the process is named as a holder with its pid; the report
// has a line for the device and counts its problems. In memory: no file is
// written or read.

#include "programmer/link/link_doctor.h"

#include "fuzz/fuzz_input.h"

namespace {

constexpr int kFileCount = 7;
const QString kLatencyPath = QStringLiteral("/sys/devices/usb1/1-1/1-1:1.0/ttyUSB0/latency_timer");

// As a reader of a small system file takes it.
QString said(const QByteArray& content) {
    return QString::fromUtf8(content.left(4096)).trimmed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    while (parts.size() < kFileCount) parts << QByteArray();
    DeviceFileTexts texts;
    texts.driver = QStringLiteral("ftdi_sio");
    texts.usbDevices = {{parts[0], parts[1], parts[2], parts[3]}};
    texts.latencyTimers = {{kLatencyPath, parts[4]}};
    texts.processes = {{QStringLiteral("4242"), true, parts[5], {parts[6]}}};

    SerialDeviceFacts d;
    d.path = d.node = QStringLiteral("/dev/null");
    d.exists = true;
    takeDeviceFileTexts(texts, -1, d);
    fuzz::require(d.driver == u"ftdi_sio", "the driver is the adapter's", d.driver);
    fuzz::require(d.usbVendorId == said(parts[0]) && d.usbProductId == said(parts[1]) &&
                      d.usbManufacturer == said(parts[2]) && d.usbProduct == said(parts[3]),
                  "the USB files are taken as they say");
    bool number = false;
    const int latency = said(parts[4]).toInt(&number);
    fuzz::require(d.latencyTimerMs.has_value() == number && (!number || *d.latencyTimerMs == latency),
                  "a latency timer is taken when it is a number", said(parts[4]));
    fuzz::require(d.holders.size() == 1 && d.holders[0].endsWith(QStringLiteral("(pid 4242)")) &&
                      d.holders[0].startsWith(said(parts[5])),
                  "the process holding the device is named", d.holders.join(u'|'));

    // As the other end of pseudo-terminal 5 the process is in the way only
    // when its fdinfo does not say "tty-index: 5".
    SerialDeviceFacts pty;
    takeDeviceFileTexts(texts, 5, pty);
    fuzz::require(pty.holders.size() <= 1, "the other end is one process at most", pty.holders.join(u'|'));

    DoctorFacts facts;
    facts.user.name = QStringLiteral("мастер");
    facts.devices = {d};
    facts.ports = {{1, QStringLiteral("/dev/null"), true}};
    const DoctorReport report = describeLinks(facts);
    fuzz::require(!report.lines.isEmpty() && report.problems >= 0, "the report says something");
    fuzz::require(report.lines.join(u'\n').contains(QStringLiteral("/dev/null")),
                  "the report names the device");
    return 0;
}
