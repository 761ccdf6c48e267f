// t17k write: the transfer window's "Запись данных " from the command line.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "cli/port_choice.h"
#include "programmer/link/station_protocol.h"

int runWrite(const QStringList& args) {
    CommandLine cl(QStringLiteral("write"), QStringLiteral("PLAN.ini --port N|DEVICE"),
                   QStringLiteral(
                       "Loads and checks the plan (as \"Контроль\" does), then writes it into the station:\n"
                       "command 20, the 25 general bytes and 18 bytes a channel, each byte acknowledged.\n"
                       "--port N uses COMn as the programs map it (options file section \"Ports\", else\n"
                       "the n-th serial device); --port DEVICE opens the device itself.\n"
                       "Exit status: 0 written, 1 the check refused the plan or the station stopped\n"
                       "answering, 2 usage, file or port error."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    cl.addValue({QStringLiteral("port")}, QStringLiteral("N|DEVICE"),
                QStringLiteral("Port number 1..7 (COM1..COM7) or a device path."));
    if (auto status = cl.parse(args, 1, 1)) return *status;
    if (!cl.isSet(QStringLiteral("port"))) {
        printErr(cl.usageLine());
        return 2;
    }
    const PortChoice choice = resolvePort(cl.value(QStringLiteral("port")));
    if (choice.device.isEmpty()) {
        printErr(choice.error);
        return 2;
    }
    ProgrammerState state;
    CheckOutcome check;
    if (const int code = loadAndCheckPlan(cl.argument(0), state, check); code != 0) {
        if (code == 1) printErr(check.message);
        return code;
    }
    ProgressLine progress;
    const WriteResult result = openStationProtocol(choice.device)->write(state.image, progress.events(), nullptr);
    progress.finish();
    if (result.end != TransferEnd::Done) return reportEnd(result.end, result.message, true);
    printOut(QStringLiteral("Записано каналов: %1 (%2 байт)").arg(state.image.ChannelCount).arg(result.bytesSent));
    return 0;
}
