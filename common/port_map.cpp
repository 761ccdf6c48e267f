// Port numbers 1..7 ("COM1".."COM7") to device paths.

#include "common/options_file.h"
#include "common/serial_link.h"

#include "common/config_folder.h"
#include "common/ini_document.h"

#include <QCollator>
#include <QSerialPortInfo>
#include <algorithm>

namespace {

// USB adapters are what a technician plugs in, so they come first.
bool isUsbAdapter(const QSerialPortInfo& info) {
    const QString name = info.portName();
    // The name prefixes catch adapters for which Qt reports no vendor; the vendor test catches
    // those with other names.
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM")) ||
           name.startsWith(QLatin1String("cu.usb")) || info.hasVendorIdentifier();
}

QStringList systemPortsInOrder() {
    auto ports = QSerialPortInfo::availablePorts();
    QCollator natural;
    // Digits in names compare as numbers, so ttyUSB2 precedes ttyUSB10.
    natural.setNumericMode(true);
    std::stable_sort(ports.begin(), ports.end(), [&](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        const bool ua = isUsbAdapter(a), ub = isUsbAdapter(b);
        if (ua != ub) return ua;
        return natural.compare(a.portName(), b.portName()) < 0;
    });
    QStringList paths;
    for (const auto& info : ports) paths << info.systemLocation();
    return paths;
}

}  // namespace

QString devicePathForPort(int portNumber) {
    if (portNumber < 1) return {};
    return devicePathForPort(portNumber, OptionsFile().document());
}

QString devicePathForPort(int portNumber, const IniDocument& options) {
    if (portNumber < 1) return {};
    // A mapping wins and is returned as written, even if no such device is plugged in.
    if (const QString mapped = mappedPortDevice(options, portNumber); !mapped.isEmpty()) return mapped;
    const QStringList ports = systemPortsInOrder();
    // Counts the system devices whether or not other ports are mapped to them: with ttyS0 and
    // ttyUSB0 present, an unmapped COM1 is ttyUSB0 and an unmapped COM2 is ttyS0.
    return portNumber <= ports.size() ? ports.at(portNumber - 1) : QString();
}
