// The link doctor's readers of the system (t17k doctor) over a system root of
// its own: a USB adapter in /sys behind /dev/null, and a process in /proc
// holding it. The input, split at its NUL bytes, is what those files say: the
// adapter's vendor, product, manufacturer and product name, its latency timer,
// the process's name and its descriptor's fdinfo. What must hold: every file
// is taken as it says, trimmed (a latency timer only when it is a number);
// the process is named as a holder with its pid; the report has a line for
// the device and counts its problems.

#include "programmer/link/link_doctor.h"

#include "fuzz/fuzz_input.h"

#include <QDir>
#include <QFile>

namespace {

constexpr const char* kFiles[] = {
    "sys/devices/usb1/1-1/idVendor",
    "sys/devices/usb1/1-1/idProduct",
    "sys/devices/usb1/1-1/manufacturer",
    "sys/devices/usb1/1-1/product",
    "sys/devices/usb1/1-1/1-1:1.0/ttyUSB0/latency_timer",
    "proc/4242/comm",
    "proc/4242/fdinfo/0",
};
constexpr int kFileCount = static_cast<int>(std::size(kFiles));

// The tree, made once: /dev/null stands for the adapter's tty ("null").
DoctorRoots makeRoots() {
    const QString root = fuzz::useScratchFolders() + QStringLiteral("/system");
    const QString adapter = root + QStringLiteral("/sys/devices/usb1/1-1/1-1:1.0/ttyUSB0");
    bool made = QDir().mkpath(adapter) && QDir().mkpath(root + QStringLiteral("/sys/class/tty/null")) &&
                QDir().mkpath(root + QStringLiteral("/sys/bus/usb/drivers/ftdi_sio")) &&
                QDir().mkpath(root + QStringLiteral("/proc/4242/fd")) &&
                QDir().mkpath(root + QStringLiteral("/proc/4242/fdinfo"));
    made = made && QFile::link(adapter, root + QStringLiteral("/sys/class/tty/null/device")) &&
           QFile::link(root + QStringLiteral("/sys/bus/usb/drivers/ftdi_sio"),
                       root + QStringLiteral("/sys/devices/usb1/1-1/1-1:1.0/driver")) &&
           QFile::link(QStringLiteral("/dev/null"), root + QStringLiteral("/proc/4242/fd/0"));
    if (!made) fuzz::fail("the system tree is made", root);
    return {root + QStringLiteral("/sys"), root + QStringLiteral("/proc")};
}

void put(const DoctorRoots& roots, int index, const QByteArray& content) {
    QFile f(QFileInfo(roots.sys).path() + u'/' + QString::fromLatin1(kFiles[index]));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        fuzz::fail("a system file is written", f.fileName());
}

// As a reader of a small system file takes it.
QString said(const QByteArray& content) {
    return QString::fromUtf8(content.left(4096)).trimmed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DoctorRoots roots = makeRoots();
    QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    while (parts.size() < kFileCount) parts << QByteArray();
    for (int i = 0; i < kFileCount; ++i) put(roots, i, parts[i]);

    const SerialDeviceFacts d = examineDevice(QStringLiteral("/dev/null"), roots);
    fuzz::require(d.exists, "/dev/null is there");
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
