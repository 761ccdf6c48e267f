// t17k doctor: what stands between this computer and a station.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/port_choice.h"
#include "programmer/link/link_doctor.h"

int runDoctor(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("doctor"), QStringLiteral("[--port N|DEVICE]"),
        QStringLiteral("Lists the serial devices (path, driver, USB vendor and product), the port\n"
                       "numbers COM1..COM7 that lead to them, whether this user may open each (and\n"
                       "the command that gives access), whether another process holds it, and a USB\n"
                       "adapter's latency timer. With --port it also sends the port search's probe\n"
                       "(175, then 5) to the station there and prints the reply time. Changes nothing.\n"
                       "Exit status: 0 nothing in the way, 1 something is (the report says what to\n"
                       "do), 2 usage error."));
    cl.addValue({QStringLiteral("port")}, QStringLiteral("N|DEVICE"),
                QStringLiteral("Also probe the station on port number 1..7 (COM1..COM7) or on a device."));
    if (auto status = cl.parse(args, 0, 0)) return *status;

    const bool probing = cl.isSet(QStringLiteral("port"));
    PortChoice choice;
    if (probing) {
        choice = resolvePort(cl.value(QStringLiteral("port")));
        if (choice.device.isEmpty() && choice.error.startsWith(QLatin1String("--port"))) {
            printErr(choice.error);
            return 2;
        }
    }
    const DoctorFacts facts = examineLinks(choice.device);
    std::optional<ProbeFacts> probe;
    if (probing && !choice.device.isEmpty()) {
        probe = probeStation(choice.device);
    } else if (probing) {  // a port number that leads to no device
        probe = ProbeFacts{};
        probe->device = QStringLiteral("COM") + cl.value(QStringLiteral("port"));
        probe->openError = choice.error;
    }
    const DoctorReport report = describeLinks(facts, probe);
    printOut(report.lines.join(QLatin1Char('\n')));
    return report.problems == 0 ? 0 : 1;
}
