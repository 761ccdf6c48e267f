#include "programmer/link/link_doctor.h"
#include "common/options_file.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "common/serial_link.h"
#include "programmer/link/port_search.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QString optionsName() {
    return QString::fromLatin1(kOptionsFileName);
}

}  // namespace

namespace {

// ---- what the system says -----------------------------------------------

QString readSmallFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

QString groupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

// Unix98 pseudo-terminal slaves have the majors 136..143.
bool isPseudoTerminal(dev_t rdev) {
    return major(rdev) >= 136 && major(rdev) <= 143;
}

// The driver of a tty from sysfs. Newer kernels put a "serial-base" port
// device between the tty and the hardware; its drivers ("port", "ctrl") say
// nothing, so the hardware's driver above it is taken.
void readSysfsDetails(const QString& ttyName, const DoctorRoots& roots, SerialDeviceFacts& f) {
    const QString device =
        QFileInfo(roots.sys + QStringLiteral("/class/tty/") + ttyName + QStringLiteral("/device"))
            .canonicalFilePath();
    if (device.isEmpty()) return;
    for (QDir dir(device); !dir.isRoot() && dir.absolutePath().startsWith(roots.sys); dir.cdUp()) {
        const QString driver = QFileInfo(dir.filePath(QStringLiteral("driver"))).canonicalFilePath();
        if (f.driver.isEmpty() && !driver.isEmpty() && !driver.contains(QLatin1String("/serial-base/")))
            f.driver = QFileInfo(driver).fileName();
        if (f.usbVendorId.isEmpty() && QFile::exists(dir.filePath(QStringLiteral("idVendor")))) {
            f.usbVendorId = readSmallFile(dir.filePath(QStringLiteral("idVendor")));
            f.usbProductId = readSmallFile(dir.filePath(QStringLiteral("idProduct")));
            f.usbManufacturer = readSmallFile(dir.filePath(QStringLiteral("manufacturer")));
            f.usbProduct = readSmallFile(dir.filePath(QStringLiteral("product")));
        }
    }
    for (const QString& candidate :
         {roots.sys + QStringLiteral("/bus/usb-serial/devices/") + ttyName, device}) {
        const QString path = candidate + QStringLiteral("/latency_timer");
        bool ok = false;
        const int ms = readSmallFile(path).toInt(&ok);
        if (ok) {
            f.latencyTimerMs = ms;
            f.latencyTimerPath = path;
            break;
        }
    }
}

// The pseudo-terminal index a ptmx descriptor serves ("tty-index" of its
// fdinfo), or -1.
int ptmxIndex(const QString& fdinfoPath) {
    for (const QString& line : readSmallFile(fdinfoPath).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("tty-index:"))) return line.mid(10).trimmed().toInt();
    return -1;
}

// Processes other than this one that have the node open. A process that
// holds the master side of the same pseudo-terminal is its other end (a
// virtual station), not a program in the way.
QStringList holdersOf(const QString& node, int ptyIndex, const DoctorRoots& roots) {
    QStringList holders;
    const QString self = QString::number(::getpid());
    const QDir proc(roots.proc);
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid == self || pid.toInt() <= 0) continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        bool holds = false, otherEnd = false;
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (target == node) holds = true;
            if (ptyIndex >= 0 && target == QLatin1String("/dev/ptmx") &&
                ptmxIndex(proc.filePath(pid + QStringLiteral("/fdinfo/") + fd)) == ptyIndex)
                otherEnd = true;
        }
        if (holds && !otherEnd)
            holders << QStringLiteral("%1 (pid %2)")
                           .arg(readSmallFile(proc.filePath(pid + QStringLiteral("/comm"))), pid);
    }
    return holders;
}

UserFacts examineUser() {
    UserFacts u;
    u.root = ::geteuid() == 0;
    const passwd* pw = ::getpwuid(::geteuid());
    u.name = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
    std::vector<gid_t> gids(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)) + 1);
    const int n = ::getgroups(static_cast<int>(gids.size()), gids.data());
    for (int i = 0; i < n; ++i) u.sessionGroups << groupName(gids[static_cast<std::size_t>(i)]);
    u.sessionGroups << groupName(::getegid());
    if (pw) {
        int count = 64;
        std::vector<gid_t> member(static_cast<std::size_t>(count));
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
    const IniDocument options = OptionsFile().document();
    std::vector<PortFacts> ports;
    for (int n = 1; n <= kSearchPortCount; ++n) {
        PortFacts p;
        p.number = n;
        p.device = devicePathForPort(n);
        p.fromOptionsFile = !mappedPortDevice(options, n).isEmpty();
        ports.push_back(p);
    }
    return ports;
}

QString sameDevice(const QString& path) {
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
    const QString group =
        d.groupMayReadWrite && d.groupName != QLatin1String("root") ? d.groupName : QStringLiteral("dialout");
    if (u.memberOf.contains(group))
        return QStringLiteral(
                   "пользователь %1 уже в группе \"%2\", но этот сеанс начат раньше: "
                   "войдите в систему заново.")
            .arg(u.name, group);
    return QStringLiteral("выполните: sudo usermod -aG %1 %2 и войдите в систему заново.").arg(group, u.name);
}

// A 99-channel write is about 1 800 byte exchanges; a USB adapter that holds
// each received byte for its latency timer adds that much to every one.
constexpr int kFastLatencyMs = 1;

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
        problem(QStringLiteral("устройства нет: проверьте, подключён ли адаптер, и путь в %1.")
                    .arg(optionsName()));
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
    f.groupMayReadWrite = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    int ptyIndex = -1;
    if (S_ISCHR(st.st_mode) && isPseudoTerminal(st.st_rdev)) {
        f.driver = QStringLiteral("pty");
        ptyIndex = QFileInfo(f.node).fileName().toInt();
    } else {
        readSysfsDetails(QFileInfo(f.node).fileName(), roots, f);
    }
    f.holders = holdersOf(f.node, ptyIndex, roots);
    return f;
}

DoctorFacts examineLinks(const QString& extraDevice, const DoctorRoots& roots) {
    DoctorFacts facts;
    facts.user = examineUser();
    facts.ports = examinePorts();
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
        for (const PortFacts& p : facts.ports)
            if (!p.device.isEmpty() && sameDevice(p.device) == node)
                d.portNames << QStringLiteral("COM%1").arg(p.number);
        facts.devices.push_back(d);
    }
    return facts;
}

ProbeFacts probeStation(const QString& device, const DoctorRoots& roots) {
    ProbeFacts p;
    p.device = device;
    const SerialDeviceFacts before = examineDevice(device, roots);
    p.latencyBeforeMs = before.latencyTimerMs;
    const auto link = makeSerialLink();
    p.opened = link->open(device, SerialSettings{});
    if (!p.opened) {
        p.openError = link->error();
        return p;
    }
    p.latencyAfterMs = examineDevice(device, roots).latencyTimerMs;
    QThread::msleep(kSearchSettleMs);
    link->discardInput();
    // The search reads after a fixed pause, so it cannot tell when the answer
    // came; here the first byte is awaited within the same time the search
    // allows (its pause and its read of one byte).
    QElapsedTimer clock;
    link->sendByte(kSearchProbe);
    clock.start();
    const auto answer = link->waitByte(2 * kSearchAnswerWaitMs + 1);
    p.replyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (answer) {
        p.answered = true;
        p.answerByte = *answer;
    }
    link->sendByte(kSearchClose);
    link->flush(100);
    link->close();
    return p;
}

DoctorReport describeLinks(const DoctorFacts& facts, const std::optional<ProbeFacts>& probe) {
    DoctorReport r;
    if (facts.devices.empty()) {
        r.lines << QStringLiteral("Последовательных устройств не найдено.")
                << QStringLiteral(
                       "Подключите USB-адаптер станции и повторите t17k doctor. Если адаптер подключён, "
                       "а его не видно, проверьте кабель и посмотрите сообщения системы: sudo dmesg | tail.")
                << QStringLiteral(
                       "Попробовать программы без станции можно с виртуальной станцией: "
                       "t17k-station --link /tmp/t17k-com3, затем в %1, раздел [Ports]: "
                       "COM3=/tmp/t17k-com3.")
                       .arg(optionsName());
        ++r.problems;
    } else {
        r.lines << QStringLiteral("Последовательные устройства:");
        for (const SerialDeviceFacts& d : facts.devices) describeDevice(d, facts.user, r);
    }

    r.lines << QString()
            << QStringLiteral(
                   "Номера портов (%1, раздел \"Ports\", иначе n-е устройство системы, "
                   "USB-адаптеры первыми):")
                   .arg(optionsName());
    for (const PortFacts& p : facts.ports)
        r.lines << QStringLiteral("  COM%1 -> %2%3")
                       .arg(p.number)
                       .arg(p.device.isEmpty() ? QStringLiteral("нет устройства") : p.device,
                            p.fromOptionsFile ? QStringLiteral(" (из %1)").arg(optionsName()) : QString());

    if (probe) {
        r.lines << QString()
                << QStringLiteral("Проверка станции на %1 (обмен кнопки \"USB\": 175, ответ, 5):")
                       .arg(probe->device);
        if (!probe->opened) {
            r.lines << QStringLiteral("  ! порт не открылся: ") + probe->openError;
            ++r.problems;
        } else {
            if (probe->answered)
                r.lines << QStringLiteral("  станция ответила (байт %1) через %2 мс.")
                               .arg(probe->answerByte)
                               .arg(QString::number(probe->replyMs, 'f', 1)
                                        .replace(QLatin1Char('.'), QLatin1Char(',')));
            else {
                r.lines << QStringLiteral(
                               "  ! станция не ответила за %1 мс: проверьте питание станции, кабель и "
                               "номер порта (другой COMn из списка выше).")
                               .arg(2 * kSearchAnswerWaitMs + 1);
                ++r.problems;
            }
            if (probe->latencyBeforeMs && probe->latencyAfterMs)
                r.lines << QStringLiteral(
                               "  latency_timer: %1 мс до открытия, %2 мс после запроса малой задержки (%3).")
                               .arg(*probe->latencyBeforeMs)
                               .arg(*probe->latencyAfterMs)
                               .arg(*probe->latencyAfterMs <= kFastLatencyMs
                                        ? QStringLiteral("запрос сработал")
                                        : QStringLiteral("драйвер его не принял"));
        }
    }

    r.lines << QString()
            << (r.problems == 0 ? QStringLiteral("Итог: препятствий не найдено.")
                                : QStringLiteral("Итог: найдено препятствий: %1.").arg(r.problems));
    return r;
}
