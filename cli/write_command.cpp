// t17k write: the transfer window's "Запись данных " from the command line,
// with the station's plan kept first and the write read back after.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "cli/port_choice.h"
#include "cli/programming_ledger.h"
#include "common/config_folder.h"
#include "programmer/link/safe_write.h"

namespace {

// Kept apart from 1 and 2 so that a script can tell a completed write that does not match the
// station from a write that failed or never began.
constexpr int kVerifyFailedStatus = 3;

// What a signal left in the station, by the phase it stopped.
QString stoppedText(SafeWritePhase phase) {
    switch (phase) {
        case SafeWritePhase::Backup:
            return QStringLiteral("запись не начата, станция не изменена");
        case SafeWritePhase::Write:
            return QStringLiteral("станция может хранить часть нового плана: повторите запись");
        case SafeWritePhase::Verify:
            return QStringLiteral("записано, но не проверено");
    }
    return {};
}

}  // namespace

int runWrite(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("write"), QStringLiteral("PLAN.ini --port N|DEVICE [--no-backup] [--no-verify]"),
        QStringLiteral("Loads and checks the plan (as \"Контроль\" does), then writes it into the station:\n"
                       "command 20, the 25 general bytes and 18 bytes a channel, each byte acknowledged.\n"
                       "First the station is read and its plan saved as a backup plan file in\n"
                       "$XDG_DATA_HOME/sorvel-t17k/backups (\"<serial number> <date> <time>.ini\", the 50\n"
                       "newest per station kept); the write starts only when that backup is saved. After\n"
                       "the write the station is read back and compared with what was sent.\n"
                       "--port N uses COMn as the programs map it (options file section \"Ports\", else\n"
                       "the n-th serial device); --port DEVICE opens the device itself.\n"
                       "Ctrl+C or SIGTERM stops at the next byte with the port closed."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    addPortOption(cl);
    cl.addFlag({QStringLiteral("no-backup")},
               QStringLiteral("Write without reading the station's plan first."));
    cl.addFlag({QStringLiteral("no-verify")},
               QStringLiteral("Do not read the station back after the write."));
    if (auto status = cl.parse(args, 1, 1)) return *status;
    // The port is settled first and the plan checked next, both before the protocol is opened, so
    // a usage or plan error ends the command without touching the station.
    const auto device = requiredPortDevice(cl);
    if (!device) return 2;
    ProgrammerState state;
    CheckOutcome check;
    if (const int code = loadAndCheckPlan(cl.argument(0), state, check); code != 0) {
        if (code == 1) printErr(check.message);
        return code;
    }
    // Backup and verification are both on unless switched off, so a plain call takes the longer
    // path: read and save, write, read back and compare.
    SafeWriteOptions options;
    options.backup = !cl.isSet(QStringLiteral("no-backup"));
    options.verify = !cl.isSet(QStringLiteral("no-verify"));
    options.backupFolder = dataFilePath(QStringLiteral("backups"));

    // Created before the protocol and so destroyed after it: the cancel handle given to the
    // transfer stays valid for as long as the port is in use. The object is also asked later for
    // the signal's name and exit status.
    const TransferSignals stops;
    ProgressLine progress;
    const auto protocol = openStationProtocol(*device);
    const SafeWriteReport report =
        writeWithBackupAndVerify(*protocol, state.image, options, progress.events(), stops.cancel());
    progress.finish();
    // Stands ahead of every return that depends on the report, so cancelled and failed attempts
    // are handed to the ledger code as well as successful ones. The port is passed as the user
    // typed it, for example "2", not as the resolved device.
    recordWrite(report, options, cl.argument(0), cl.value(QStringLiteral("port")));
    // The copy's path is printed before the outcome is judged, because it matters most when the
    // write then fails and the old plan has to be restored.
    if (!report.backupPath.isEmpty()) printOut(QStringLiteral("Копия станции: ") + report.backupPath);
    if (!report.backupNote.isEmpty()) printErr(report.backupNote);
    // Cancellation is tested before the other failures because it has its own exit status, taken
    // from the signal, and its own words for the phase reached.
    if (report.end == TransferEnd::Cancelled) {
        printErr(QStringLiteral("t17k: прервано (%1), порт закрыт: ")
                     .arg(QString::fromLatin1(stops.signalName())) +
                 stoppedText(report.phase));
        return stops.exitStatus();
    }
    // A backup that was read but could not be saved is a file error with status 2. Tested after
    // the general branch below, it would come out as status 1.
    if (report.backupSaveFailed) {
        printErr(report.message);
        return 2;
    }
    if (report.end != TransferEnd::Done) {
        // The bare write's words when the write itself stopped; the phase's otherwise.
        if (report.phase == SafeWritePhase::Write) return reportEnd(report.end, report.lineMessage, true);
        printErr(report.message);
        return report.end == TransferEnd::NotOpened ? 2 : 1;
    }
    printOut(
        QStringLiteral("Записано каналов: %1 (%2 байт)").arg(state.image.ChannelCount).arg(report.bytesSent));
    // With --no-verify the report has no comparison to offer, so the command must leave here;
    // going on would treat the unset result as a mismatch.
    if (!options.verify) return 0;
    if (report.verified) {
        printOut(QString::fromUtf8(kVerifiedText));
        return 0;
    }
    printErr(QStringLiteral("t17k: записанное не совпадает со станцией:"));
    // The differences go to stderr one per line, after the written count has already been printed:
    // the bytes were sent, but what was read back does not agree.
    for (const QString& difference : report.differences) printErr(difference);
    return kVerifyFailedStatus;
}
