// The link doctor's words for what it found, and its probe of a station on a
// real pseudo-terminal.

#include "programmer/link/link_doctor.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "common/serial_link.h"

#include <gtest/gtest.h>

namespace {

// The adapter with nothing wrong: present, accessible, its group may read and write, no holder,
// and a latency timer of 1 ms. The cases below each spoil a copy of it, so a counted problem comes
// from that change alone.
SerialDeviceFacts usbAdapter() {
    SerialDeviceFacts d;
    d.path = d.node = QStringLiteral("/dev/ttyUSB0");
    d.exists = true;
    d.accessible = true;
    d.driver = QStringLiteral("ftdi_sio");
    d.usbVendorId = QStringLiteral("0403");
    d.usbProductId = QStringLiteral("6001");
    d.usbManufacturer = QStringLiteral("FTDI");
    d.usbProduct = QStringLiteral("FT232R USB UART");
    d.portNames = {QStringLiteral("COM1")};
    d.groupName = QStringLiteral("dialout");
    d.groupMayReadWrite = true;
    d.latencyTimerMs = 1;
    d.latencyTimerPath = QStringLiteral("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer");
    return d;
}

// The change runs before the device is stored and before the ports are filled in, so a changed
// path would reach the COM1 entry too. It also receives the user, because the advice on access
// depends on both. Left empty, it is skipped and the facts stay good.
DoctorFacts oneAdapter(const std::function<void(SerialDeviceFacts&, UserFacts&)>& change = {}) {
    DoctorFacts f;
    f.user.name = QStringLiteral("ivan");
    // The groups of the running session and those the user is a member of are kept apart, because
    // a new membership takes effect only at the next login.
    f.user.sessionGroups = f.user.memberOf = {QStringLiteral("ivan")};
    SerialDeviceFacts d = usbAdapter();
    if (change) change(d, f.user);
    f.devices.push_back(d);
    // Only COM1 leads to a device; COM2 to COM7 have an empty path.
    for (int n = 1; n <= 7; ++n) f.ports.push_back({n, n == 1 ? d.path : QString(), false});
    return f;
}

ProbeFacts answeredProbe() {
    ProbeFacts p;
    p.device = QStringLiteral("/dev/ttyUSB0");
    p.opened = p.answered = true;
    p.answerByte = 175;
    // Reported with one decimal and a comma: 16.74 is expected as "16,7 мс".
    p.replyMs = 16.74;
    return p;
}

// An empty probe means that no station was tried and only the device facts are described. The
// phrases in said must each occur in the report, in no set order, and further text is allowed;
// problems must match exactly.
struct WordsCase {
    const char* name;
    DoctorFacts facts;
    std::optional<ProbeFacts> probe;
    int problems;
    std::vector<const char*> said;
};

}  // namespace

TEST(LinkDoctor, SaysWhatItFoundAndWhatToDo) {
    const WordsCase cases[] = {
        {"no serial devices",
         DoctorFacts{{}, {}, {{1, {}, false}}},
         {},
         1,
         {"Последовательных устройств не найдено.", "Подключите USB-адаптер станции и повторите t17k doctor",
          "COM1 -> нет устройства", "t17k-station --link"}},
        {"a usable adapter",
         oneAdapter(),
         {},
         0,
         {"/dev/ttyUSB0 (драйвер ftdi_sio; USB 0403:6001 FTDI FT232R USB UART; COM1)", "доступ: есть",
          "другими программами не занято", "latency_timer: 1 мс", "COM1 -> /dev/ttyUSB0",
          "Итог: препятствий не найдено."}},
        {"no access, not in the group",
         oneAdapter([](SerialDeviceFacts& d, UserFacts&) { d.accessible = false; }),
         {},
         1,
         {"нет доступа на чтение и запись (группа устройства \"dialout\")",
          "выполните: sudo usermod -aG dialout ivan и войдите в систему заново.",
          "Итог: найдено препятствий: 1."}},
        {"no access, in the group since this session began",
         oneAdapter([](SerialDeviceFacts& d, UserFacts& u) {
             // No access although the membership exists: the session's own list still lacks
             // "dialout". The advice is then to log in again, as another usermod would change
             // nothing.
             d.accessible = false;
             u.memberOf << QStringLiteral("dialout");
         }),
         {},
         1,
         {"пользователь ivan уже в группе \"dialout\", но этот сеанс начат раньше: войдите в систему "
          "заново."}},
        {"a device of a group without access gets the usual group",
         oneAdapter([](SerialDeviceFacts& d, UserFacts&) {
             // The device's group has no access itself, so joining "root" would not help; the
             // command must name "dialout" instead.
             d.accessible = false;
             d.groupName = QStringLiteral("root");
             d.groupMayReadWrite = false;
         }),
         {},
         1,
         {"sudo usermod -aG dialout ivan"}},
        {"held by another program",
         oneAdapter(
             [](SerialDeviceFacts& d, UserFacts&) { d.holders = {QStringLiteral("minicom (pid 4711)")}; }),
         {},
         1,
         {"! открыто другой программой: minicom (pid 4711)."}},
        {"latency timer at 16 ms",
         oneAdapter([](SerialDeviceFacts& d, UserFacts&) { d.latencyTimerMs = 16; }),
         {},
         1,
         {"latency_timer 16 мс (выше 1 мс): запись 99 каналов идёт примерно вдвое дольше.",
          "echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB0/latency_timer", "ATTR{latency_timer}=\"1\"",
          "t17k doctor --port /dev/ttyUSB0"}},
        {"a device named in the options file that is not there",
         oneAdapter([](SerialDeviceFacts& d, UserFacts&) { d.exists = false; }),
         {},
         1,
         {"устройства нет: проверьте, подключён ли адаптер, и путь в V314Options.ini."}},
        {"a station that answers",
         oneAdapter(),
         answeredProbe(),
         0,
         {"Проверка станции на /dev/ttyUSB0", "станция ответила (байт 175) через 16,7 мс."}},
        {"a station that does not answer",
         oneAdapter(),
         [] {
             // The port still counts as opened, so the report blames the station, its power or the
             // cable rather than the port.
             ProbeFacts p = answeredProbe();
             p.answered = false;
             return p;
         }(),
         1,
         {"! станция не ответила за 201 мс: проверьте питание станции, кабель и номер порта"}},
        {"a port that does not open",
         oneAdapter(),
         [] {
             // Built from empty facts, not from the answered probe, so that no answer or reply
             // time stands beside the open error.
             ProbeFacts p;
             p.device = QStringLiteral("/dev/ttyUSB0");
             p.openError = QStringLiteral("Устройство /dev/ttyUSB0 занято другой программой.");
             return p;
         }(),
         1,
         {"! порт не открылся: Устройство /dev/ttyUSB0 занято другой программой."}},
        {"the low-latency request took",
         oneAdapter(),
         [] {
             // The report judges the request by comparing the timer before and after the port was
             // opened: 16 then 1 means that it worked.
             ProbeFacts p = answeredProbe();
             p.latencyBeforeMs = 16;
             p.latencyAfterMs = 1;
             return p;
         }(),
         0,
         {"latency_timer: 16 мс до открытия, 1 мс после запроса малой задержки (запрос сработал)."}},
        {"the low-latency request did not take",
         oneAdapter(),
         [] {
             // An unchanged 16 means the driver didn't take the request. It is told but not
             // counted as a problem, unlike a timer of 16 ms among the device facts.
             ProbeFacts p = answeredProbe();
             p.latencyBeforeMs = p.latencyAfterMs = 16;
             return p;
         }(),
         0,
         {"(драйвер его не принял)"}},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DoctorReport r = describeLinks(c.facts, c.probe);
        // The lines are joined so that a phrase may be found anywhere in the report; one that runs
        // across a line break would not match.
        const QString text = r.lines.join(QLatin1Char('\n'));
        EXPECT_EQ(r.problems, c.problems) << text.toStdString();
        for (const char* words : c.said)
            EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n--- in ---\n"
                                                                 << text.toStdString();
    }
}

TEST(LinkDoctor, ProbesAStationAsThePortSearchDoes) {
    testApplication();
    // Declared before the station, so it is destroyed after it.
    ScopedConfigFolder config;
    StationFixtureOptions paced;
    // Pacing makes the answer take time on the line, which gives the lower bound on replyMs below
    // a meaning.
    paced.paced = true;
    StationFixture station(paced);
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    ProbeFacts p = probeStation(station.link());
    EXPECT_TRUE(p.opened) << p.openError.toStdString();
    EXPECT_TRUE(p.answered);
    EXPECT_EQ(p.answerByte, 175);
    EXPECT_GT(p.replyMs, 8.0) << "a paced answer takes at least one byte time";
    // 201 ms is also the wait named in the report when a station does not answer.
    EXPECT_LT(p.replyMs, 201.0);

    // The same station now keeps quiet. Opening must still succeed, which keeps "no answer" apart
    // from "no port" and shows that the first probe left the link free to be opened again.
    station->setFaults({.silent = true});
    p = probeStation(station.link());
    EXPECT_TRUE(p.opened);
    EXPECT_FALSE(p.answered);
}

TEST(LinkDoctor, AFailedPortOpenPointsToTheDoctor) {
    testApplication();
    const auto link = makeSerialLink();
    const QString missing = missingDevicePath();
    ASSERT_FALSE(link->open(missing, SerialSettings{}));
    // The hint carries the very path that failed, so the command can be copied as it stands.
    EXPECT_TRUE(link->error().contains(QStringLiteral("t17k doctor --port ") + missing))
        << link->error().toStdString();
    // With no device named there is no path to offer, so only the bare command is expected.
    ASSERT_FALSE(link->open(QString(), SerialSettings{}));
    EXPECT_TRUE(link->error().contains(QStringLiteral("t17k doctor"))) << link->error().toStdString();
}
