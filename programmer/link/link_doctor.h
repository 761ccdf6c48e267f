#pragma once
// The link doctor: what stands between the programs and a station on this
// computer. It lists the serial devices (path, driver, USB vendor and
// product), the port numbers "COM1".."COM7" that lead to each, whether this
// user may open a device, whether another process holds it, and a USB
// adapter's latency timer; for one device it runs the port search's probe and
// times the station's answer. It changes nothing: only the probe opens a
// device, the way every transfer does.

#include <QString>
#include <QStringList>
#include <optional>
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

// What this computer has: the serial devices the system lists, those the
// port numbers lead to, and extraDevice (a --port device) even when the
// system does not list it.
DoctorFacts examineLinks(const QString& extraDevice = {}, const DoctorRoots& roots = {});
// One device examined (also a symbolic link to a pseudo-terminal).
SerialDeviceFacts examineDevice(const QString& path, const DoctorRoots& roots = {});
// The port search's probe on one device, opened as a transfer opens it:
// the settling pause, 175, the first answer byte within the search's wait, 5.
ProbeFacts probeStation(const QString& device, const DoctorRoots& roots = {});

// The report as lines for the user, and how many things stand in the way.
struct DoctorReport {
    QStringList lines;
    int problems = 0;
};
DoctorReport describeLinks(const DoctorFacts& facts, const std::optional<ProbeFacts>& probe = {});
