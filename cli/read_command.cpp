// t17k read: the transfer window's "Чтение данных " from the command line.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "cli/port_choice.h"
#include "cli/programming_ledger.h"
#include "programmer/link/station_protocol.h"

// Options and port are settled before the station is touched. Then the image is read, turned into
// a state, noted in the ledger and written out; a transfer that did not finish leaves before the
// state is made.
int runRead(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("read"), QStringLiteral("--port N|DEVICE [-o PLAN.ini] [--json]"),
        QStringLiteral("Reads the station's image (command 30) and turns it into a plan, as\n"
                       "\"Чтение данных \" does: the settings lines, the station type of the received\n"
                       "band code, the channel table and the module. With -o the plan goes into\n"
                       "PLAN.ini (Windows-1251, CR LF), else to stdout as UTF-8 lines.\n"
                       "Ctrl+C or SIGTERM stops at the next byte with the port closed; nothing is saved."));
    addPortOption(cl);
    cl.addValue({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("PLAN.ini"),
                QStringLiteral("Write the plan file here instead of stdout."));
    cl.addFlag({QStringLiteral("force")}, QString::fromLatin1(kForceHelp));
    addJsonOption(cl);
    if (auto status = cl.parse(args, 0, 0)) return *status;
    const auto device = requiredPortDevice(cl);
    if (!device) return 2;
    // In place before the exchange starts, so an early Ctrl+C is caught. It lives to the end of
    // the function: a signal during the saving sets the flag but does not kill the process
    // halfway.
    const TransferSignals stops;
    ProgressLine progress;
    // read is given callbacks into progress and a pointer to the cancel flag, so both objects are
    // declared before it.
    const ReadResult result = openStationProtocol(*device)->read(progress.events(), stops.cancel());
    // Closes the bar's line before a message can follow on stderr.
    progress.finish();
    // Handled ahead of the other ends because its status depends on the signal: SIGINT (2) gives
    // 130, SIGTERM (15) gives 143.
    if (result.end == TransferEnd::Cancelled) {
        printErr(QStringLiteral("t17k: прервано (%1), порт закрыт: ничего не сохранено")
                     .arg(QString::fromLatin1(stops.signalName())));
        return stops.exitStatus();
    }
    if (result.end != TransferEnd::Done) return reportEnd(result.end, result.message, false);
    ProgrammerState state;
    applyReadResult(result, state);
    // Comes before the output, so the ledger is offered the read even when the plan file then
    // cannot be written.
    recordRead(state, cl.value(QStringLiteral("port")), cl.value(QStringLiteral("output")));
    return writePlanOutput(state, cl.value(QStringLiteral("output")), cl.isSet(QStringLiteral("force")),
                           cl.isSet(QStringLiteral("json")));
}
