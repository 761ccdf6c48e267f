/*
 * Finds out why a serial device might not work for this user and words the findings as a report.
 * examineLinks collects the facts: the user's groups, the device behind each port number, and one
 * record per distinct device from examineDevice. That method gathers raw sysfs and procfs texts
 * first and lets takeDeviceFileTexts interpret them. describeSerialDevices then builds the lines
 * and the problem count from these facts alone, without asking the system again, and doctorVerdict
 * words such a count. DoctorRoots says where the sysfs and procfs trees are read.
 */
#include "common/serial_device_checks.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "common/serial_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr int kPortNumbers = 7;  // COM1..COM7

// ---- what the system says -----------------------------------------------

QByteArray readSmallFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(4096);
}

QString smallFileText(const QByteArray& bytes) {
    return QString::fromUtf8(bytes.left(4096)).trimmed();
}

QString groupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

// Unix98 pseudo-terminal slaves have the majors 136..143.
bool isPseudoTerminal(dev_t rdev) {
    return major(rdev) >= 136 && major(rdev) <= 143;
}

// The driver of a tty from sysfs and the texts of the USB devices and
// latency timers above it. Newer kernels put a "serial-base" port device
// between the tty and the hardware; its drivers ("port", "ctrl") say nothing,
// so the hardware's driver above it is taken.
void readSysfsTexts(const QString& ttyName, const DoctorRoots& roots, DeviceFileTexts& t) {
    const QString device =
        QFileInfo(roots.sys + QStringLiteral("/class/tty/") + ttyName + QStringLiteral("/device"))
            .canonicalFilePath();
    // A tty with no hardware behind it has no device link; the driver and the timers then stay
    // empty.
    if (device.isEmpty()) return;
    // Climbs from the tty towards the root of sysfs. The path is canonical, so roots.sys must be
    // free of links too, or the prefix test stops the climb at once.
    for (QDir dir(device); !dir.isRoot() && dir.absolutePath().startsWith(roots.sys); dir.cdUp()) {
        const QString driver = QFileInfo(dir.filePath(QStringLiteral("driver"))).canonicalFilePath();
        // The nearest driver wins, and the climb goes on for the USB texts, which are collected
        // nearest first: the adapter before the hub it hangs on.
        if (t.driver.isEmpty() && !driver.isEmpty() && !driver.contains(QLatin1String("/serial-base/")))
            t.driver = QFileInfo(driver).fileName();
        if (QFile::exists(dir.filePath(QStringLiteral("idVendor"))))
            t.usbDevices.push_back({readSmallFile(dir.filePath(QStringLiteral("idVendor"))),
                                    readSmallFile(dir.filePath(QStringLiteral("idProduct"))),
                                    readSmallFile(dir.filePath(QStringLiteral("manufacturer"))),
                                    readSmallFile(dir.filePath(QStringLiteral("product")))});
    }
    // Both places are kept even when unreadable: an empty text fails to parse as a number in
    // takeDeviceFileTexts and is passed over.
    for (const QString& candidate :
         {roots.sys + QStringLiteral("/bus/usb-serial/devices/") + ttyName, device}) {
        const QString path = candidate + QStringLiteral("/latency_timer");
        t.latencyTimers.emplace_back(path, readSmallFile(path));
    }
}

// The pseudo-terminal index a ptmx descriptor serves ("tty-index" of its
// fdinfo), or -1.
int ptmxIndex(const QByteArray& fdinfo) {
    for (const QString& line : smallFileText(fdinfo).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("tty-index:"))) return line.mid(10).trimmed().toInt();
    return -1;
}

// The processes other than this one, with what the doctor needs of those
// that have the node open.
void readProcessTexts(const QString& node, int ptyIndex, const DoctorRoots& roots, DeviceFileTexts& t) {
    const QString self = QString::number(::getpid());
    const QDir proc(roots.proc);
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Drops this process and the entries that are not processes, such as /proc/sys, whose
        // names do not parse as numbers.
        if (pid == self || pid.toInt() <= 0) continue;
        ProcessFileTexts p;
        p.pid = pid;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        // QDir::System takes in the links to device nodes and leaves out open regular files.
        // Another user's fd folder lists as empty without root, so such a process goes unnoticed.
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            // The links name the real node, so node must be the resolved path, not an alias like
            // those in /dev/serial/by-id.
            if (target == node) p.holdsDevice = true;
            // Masters of different pseudo-terminals can link to the same /dev/ptmx; the fdinfo
            // text tells which one a descriptor serves.
            if (ptyIndex >= 0 && target == QLatin1String("/dev/ptmx"))
                p.ptmxFdinfo << readSmallFile(proc.filePath(pid + QStringLiteral("/fdinfo/") + fd));
        }
        // A process with only the master open is dropped; the ptmx texts matter for one that has
        // both sides open.
        if (!p.holdsDevice) continue;
        p.comm = readSmallFile(proc.filePath(pid + QStringLiteral("/comm")));
        t.processes.push_back(p);
    }
}

// sessionGroups holds what this process runs with, memberOf what the group database says now. A
// user added to a group after login has it only in memberOf, and accessAdvice relies on that
// difference.
UserFacts examineUser() {
    UserFacts u;
    u.root = ::geteuid() == 0;
    const passwd* pw = ::getpwuid(::geteuid());
    u.name = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
    // One element more than counted keeps the size above zero: with size 0 getgroups only counts
    // and stores nothing.
    std::vector<gid_t> gids(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)) + 1);
    const int n = ::getgroups(static_cast<int>(gids.size()), gids.data());
    for (int i = 0; i < n; ++i) u.sessionGroups << groupName(gids[static_cast<std::size_t>(i)]);
    // getgroups may leave out the effective group; a duplicate is removed below.
    u.sessionGroups << groupName(::getegid());
    if (pw) {
        int count = 64;
        std::vector<gid_t> member(static_cast<std::size_t>(count));
        // When 64 places are too few, the call fails and sets count to the number needed, so a
        // user in 80 groups gets a vector of 80 and a second call.
        if (::getgrouplist(pw->pw_name, pw->pw_gid, member.data(), &count) < 0) {
            member.resize(static_cast<std::size_t>(count));
            ::getgrouplist(pw->pw_name, pw->pw_gid, member.data(), &count);
        }
        for (int i = 0; i < count; ++i) u.memberOf << groupName(member[static_cast<std::size_t>(i)]);
    }
    u.sessionGroups.removeDuplicates();
    u.memberOf.removeDuplicates();
    return u;
}

std::vector<PortFacts> examinePorts() {
    // Loaded only to tell where each device came from; devicePathForPort reads the options itself.
    // If the load fails, no port is marked as coming from the file.
    const auto options = loadIniFile(configFilePath(QString::fromLatin1(kOptionsFileName)));
    std::vector<PortFacts> ports;
    for (int n = 1; n <= kPortNumbers; ++n) {
        PortFacts p;
        p.number = n;
        p.device = devicePathForPort(n);
        p.fromOptionsFile =
            options &&
            !options->readString(QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n), {}).isEmpty();
        ports.push_back(p);
    }
    return ports;
}

QString sameDevice(const QString& path) {
    // Links to one node resolve to the same text, which lets examineLinks compare devices. A
    // missing node resolves to nothing, so its absolute path stands in.
    const QString node = QFileInfo(path).canonicalFilePath();
    return node.isEmpty() ? QFileInfo(path).absoluteFilePath() : node;
}

// ---- the words ------------------------------------------------------------

QString usbText(const SerialDeviceFacts& d) {
    if (d.usbVendorId.isEmpty()) return {};
    QString text = QStringLiteral("USB %1:%2").arg(d.usbVendorId, d.usbProductId);
    const QString names = QStringList{d.usbManufacturer, d.usbProduct}.join(QLatin1Char(' ')).trimmed();
    return names.isEmpty() ? text : text + QLatin1Char(' ') + names;
}

QString accessAdvice(const SerialDeviceFacts& d, const UserFacts& u) {
    // Joining a group that lacks read and write on the node would not help, and root is not
    // suggested; both cases fall back to dialout.
    const QString group =
        d.groupMayReadWrite && d.groupName != QLatin1String("root") ? d.groupName : QStringLiteral("dialout");
    // The advice is asked for only when access is refused, so a membership already recorded is
    // taken to mean that the session has not picked it up.
    if (u.memberOf.contains(group))
        return QStringLiteral(
                   "пользователь %1 уже в группе \"%2\", но этот сеанс начат раньше: "
                   "войдите в систему заново.")
            .arg(u.name, group);
    return QStringLiteral("выполните: sudo usermod -aG %1 %2 и войдите в систему заново.").arg(group, u.name);
}

// A 99-channel write is about 1 800 byte exchanges; a USB adapter that holds
// each received byte for its latency timer adds that much to every one
// (kFastLatencyMs).

void describeDevice(const SerialDeviceFacts& d, const UserFacts& u, DoctorReport& r) {
    QStringList about;
    if (!d.driver.isEmpty())
        about << (d.driver == QLatin1String("pty") ? QStringLiteral("псевдотерминал")
                                                   : QStringLiteral("драйвер ") + d.driver);
    if (const QString usb = usbText(d); !usb.isEmpty()) about << usb;
    if (!d.portNames.isEmpty()) about << d.portNames.join(QStringLiteral(", "));
    QString head = QStringLiteral("  ") + d.path;
    if (d.node != d.path && !d.node.isEmpty()) head += QStringLiteral(" -> ") + d.node;
    if (!about.isEmpty()) head += QStringLiteral(" (") + about.join(QStringLiteral("; ")) + QLatin1Char(')');
    r.lines << head;

    auto problem = [&](const QString& text) {
        r.lines << QStringLiteral("    ! ") + text;
        ++r.problems;
    };
    if (!d.exists) {
        problem(QStringLiteral("устройства нет: проверьте, подключён ли адаптер, и путь в V314Options.ini."));
        // examineDevice fills in nothing past exists for a missing node, so the checks below would
        // report on defaults.
        return;
    }
    if (d.accessible)
        r.lines << QStringLiteral("    доступ: есть");
    else
        problem(QStringLiteral("нет доступа на чтение и запись (группа устройства \"%1\"): %2")
                    .arg(d.groupName, accessAdvice(d, u)));
    if (d.holders.isEmpty())
        r.lines << QStringLiteral("    другими программами не занято");
    else
        problem(
            QStringLiteral("открыто другой программой: %1. Закройте её, иначе станция будет отвечать не нам.")
                .arg(d.holders.join(QStringLiteral(", "))));
    if (d.latencyTimerMs) {
        if (*d.latencyTimerMs <= kFastLatencyMs)
            r.lines << QStringLiteral("    latency_timer: %1 мс").arg(*d.latencyTimerMs);
        else
            problem(QStringLiteral(
                        "latency_timer %1 мс (выше %2 мс): запись 99 каналов идёт примерно вдвое дольше. "
                        "Понизить до отключения адаптера: echo 1 | sudo tee %3; навсегда — правило udev "
                        "ACTION==\"add\", SUBSYSTEM==\"usb-serial\", ATTR{latency_timer}=\"1\". "
                        "Программы сами просят у драйвера малую задержку при каждом открытии; "
                        "удалось ли это, покажет t17k doctor --port %4.")
                        .arg(*d.latencyTimerMs)
                        .arg(kFastLatencyMs)
                        .arg(d.latencyTimerPath, d.path));
    }
}

}  // namespace

SerialDeviceFacts examineDevice(const QString& path, const DoctorRoots& roots) {
    SerialDeviceFacts f;
    f.path = path;
    f.node = sameDevice(path);
    struct stat st {};
    f.exists = ::stat(f.node.toLocal8Bit().constData(), &st) == 0;
    if (!f.exists) return f;
    f.accessible = ::access(f.node.toLocal8Bit().constData(), R_OK | W_OK) == 0;
    f.groupName = groupName(st.st_gid);
    // Both bits are needed: mode 0660 passes, 0640 does not.
    f.groupMayReadWrite = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    int ptyIndex = -1;
    DeviceFileTexts texts;
    if (S_ISCHR(st.st_mode) && isPseudoTerminal(st.st_rdev)) {
        texts.driver = QStringLiteral("pty");
        // A slave is named by its index, /dev/pts/5 for 5, and this index ties it to its master in
        // the process texts.
        ptyIndex = QFileInfo(f.node).fileName().toInt();
    } else {
        readSysfsTexts(QFileInfo(f.node).fileName(), roots, texts);
    }
    readProcessTexts(f.node, ptyIndex, roots, texts);
    takeDeviceFileTexts(texts, ptyIndex, f);
    return f;
}

void takeDeviceFileTexts(const DeviceFileTexts& texts, int ptyIndex, SerialDeviceFacts& f) {
    f.driver = texts.driver;
    for (const UsbFileTexts& usb : texts.usbDevices) {
        // The first USB device with a vendor is kept: the adapter, not a hub further up.
        if (!f.usbVendorId.isEmpty()) break;
        f.usbVendorId = smallFileText(usb.idVendor);
        f.usbProductId = smallFileText(usb.idProduct);
        f.usbManufacturer = smallFileText(usb.manufacturer);
        f.usbProduct = smallFileText(usb.product);
    }
    for (const auto& [path, text] : texts.latencyTimers) {
        bool ok = false;
        const int ms = smallFileText(text).toInt(&ok);
        // The first text that is a number wins, so the usb-serial place goes before the device
        // folder.
        if (ok) {
            f.latencyTimerMs = ms;
            f.latencyTimerPath = path;
            break;
        }
    }
    // A process that holds the master side of the same pseudo-terminal is
    // its other end (a virtual station), not a program in the way.
    f.holders.clear();
    for (const ProcessFileTexts& p : texts.processes) {
        if (!p.holdsDevice) continue;
        bool otherEnd = false;
        // Without the ptyIndex test, a text lacking a tty-index line would give -1, match the -1
        // of an ordinary port and hide a real holder.
        for (const QByteArray& fdinfo : p.ptmxFdinfo)
            if (ptyIndex >= 0 && ptmxIndex(fdinfo) == ptyIndex) otherEnd = true;
        if (!otherEnd) f.holders << QStringLiteral("%1 (pid %2)").arg(smallFileText(p.comm), p.pid);
    }
}

DoctorFacts examineLinks(const QString& extraDevice, const DoctorRoots& roots) {
    DoctorFacts facts;
    facts.user = examineUser();
    facts.ports = examinePorts();
    // The order decides which spelling is shown: system ports first, then the port numbers'
    // devices, then the extra one. A later path to a node already seen is skipped below.
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) paths << info.systemLocation();
    for (const PortFacts& p : facts.ports)
        if (!p.device.isEmpty()) paths << p.device;
    if (!extraDevice.isEmpty()) paths << extraDevice;

    QStringList seen;
    for (const QString& path : paths) {
        const QString node = sameDevice(path);
        if (seen.contains(node)) continue;
        seen << node;
        SerialDeviceFacts d = examineDevice(path, roots);
        // Several port numbers may lead to one node, through a mapping and by position; each is
        // listed.
        for (const PortFacts& p : facts.ports)
            if (!p.device.isEmpty() && sameDevice(p.device) == node)
                d.portNames << QStringLiteral("COM%1").arg(p.number);
        facts.devices.push_back(d);
    }
    return facts;
}

DoctorReport describeSerialDevices(const DoctorFacts& facts) {
    DoctorReport r;
    if (facts.devices.empty()) {
        r.lines << QStringLiteral("Последовательных устройств не найдено.")
                << QStringLiteral(
                       "Подключите USB-адаптер станции и повторите t17k doctor. Если адаптер подключён, "
                       "а его не видно, проверьте кабель и посмотрите сообщения системы: sudo dmesg | tail.")
                << QStringLiteral(
                       "Попробовать программы без станции можно с виртуальной станцией: "
                       "t17k-station --link /tmp/t17k-com3, затем в V314Options.ini, раздел [Ports]: "
                       "COM3=/tmp/t17k-com3.");
        // No device at all counts as one problem, so doctorVerdict does not report success for
        // this count.
        ++r.problems;
    } else {
        r.lines << QStringLiteral("Последовательные устройства:");
        for (const SerialDeviceFacts& d : facts.devices) describeDevice(d, facts.user, r);
    }

    r.lines << QString()
            << QStringLiteral(
                   "Номера портов (V314Options.ini, раздел \"Ports\", иначе n-е устройство системы, "
                   "USB-адаптеры первыми):");
    // A number without a device is listed but not counted as a problem.
    for (const PortFacts& p : facts.ports)
        r.lines << QStringLiteral("  COM%1 -> %2%3")
                       .arg(p.number)
                       .arg(p.device.isEmpty() ? QStringLiteral("нет устройства") : p.device,
                            p.fromOptionsFile ? QStringLiteral(" (из V314Options.ini)") : QString());

    return r;
}

QString doctorVerdict(int problems) {
    return problems == 0 ? QStringLiteral("Итог: препятствий не найдено.")
                         : QStringLiteral("Итог: найдено препятствий: %1.").arg(problems);
}
