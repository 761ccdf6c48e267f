#pragma once
// The serial-device checks of the link doctor, for both programs: the serial
// devices (path, driver, USB vendor and product), the port numbers
// "COM1".."COM7" that lead to each, whether this user may open a device,
// whether another process holds it, and a USB adapter's latency timer. They
// change nothing and open no device.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// Where the doctor looks: the running system unless a test says otherwise.
struct DoctorRoots {
    QString sys = QStringLiteral("/sys");
    QString proc = QStringLiteral("/proc");
};

struct SerialDeviceFacts {
    QString path;  // as the system lists it or the options file names it
    QString node;  // the device node behind it (a link resolved)
    bool exists = false;
    QString driver;        // "ftdi_sio", "cp210x", "serial8250", "pty"; empty when unknown
    QString usbVendorId;   // "0403"
    QString usbProductId;  // "6001"
    QString usbManufacturer;
    QString usbProduct;
    QStringList portNames;    // the "COMn" that lead here
    bool accessible = false;  // this process may read and write it
    QString groupName;        // the node's group
    bool groupMayReadWrite = false;
    QStringList holders;  // other processes that have it open: "minicom (pid 4711)"
    std::optional<int> latencyTimerMs;
    QString latencyTimerPath;
};

struct UserFacts {
    QString name;
    bool root = false;
    QStringList sessionGroups;  // the groups this process runs with
    QStringList memberOf;       // the groups the group database gives the user
};

struct PortFacts {
    int number = 0;  // 1..7
    QString device;  // empty: no device
    bool fromOptionsFile = false;
};

struct DoctorFacts {
    UserFacts user;
    std::vector<SerialDeviceFacts> devices;
    std::vector<PortFacts> ports;  // COM1..COM7
};

// What the system's files say about one device, as read from them (the
// doctor's readers take these texts; examineDevice reads them from the roots).
struct UsbFileTexts {
    QByteArray idVendor, idProduct, manufacturer, product;
};
struct ProcessFileTexts {
    QString pid;
    bool holdsDevice = false;      // one of its descriptors leads to the device's node
    QByteArray comm;               // its name
    QList<QByteArray> ptmxFdinfo;  // the fdinfo of each descriptor it has on /dev/ptmx
};
struct DeviceFileTexts {
    QString driver;                        // the driver above the tty, from the links
    std::vector<UsbFileTexts> usbDevices;  // each USB device above the tty, the nearest first
    std::vector<std::pair<QString, QByteArray>> latencyTimers;  // each latency_timer looked at, in order
    std::vector<ProcessFileTexts> processes;                    // other than this one
};
// What the texts say: the driver, USB ids and names, latency timer and
// holders of f. ptyIndex: the pseudo-terminal's index, -1 for other devices.
void takeDeviceFileTexts(const DeviceFileTexts& texts, int ptyIndex, SerialDeviceFacts& f);

// What this computer has: the serial devices the system lists, those the
// port numbers lead to, and extraDevice (a --port device) even when the
// system does not list it.
DoctorFacts examineLinks(const QString& extraDevice = {}, const DoctorRoots& roots = {});
// One device examined (also a symbolic link to a pseudo-terminal).
SerialDeviceFacts examineDevice(const QString& path, const DoctorRoots& roots = {});
// The report as lines for the user, and how many things stand in the way.
struct DoctorReport {
    QStringList lines;
    int problems = 0;
};
// The serial devices and the port numbers, without a verdict (the caller
// adds what it checked itself and the verdict, see doctorVerdict).
DoctorReport describeSerialDevices(const DoctorFacts& facts);
// "Итог: ..." for the problems counted.
QString doctorVerdict(int problems);

// A latency timer at or below this lets a 99-channel write run at the line's pace.
inline constexpr int kFastLatencyMs = 1;
