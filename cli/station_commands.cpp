// t17k write, t17k read: the transfer window's exchanges from the command line.

#include "cli/commands.h"
#include "cli/plan_session.h"
#include "common/serial_link.h"
#include "programmer/link/link_transfer.h"

#include <QRegularExpression>
#include <cstdio>
#include <unistd.h>

namespace {

// Both commands: "--port N" (1..7, mapped as the programs map COM1..COM7) or
// "--port DEVICE".
struct PortChoice {
    // An empty device is the sign of failure: callers test this field and print error only then.
    QString device;
    QString error;  // usage or port error
};

// Decides between number and path by digits alone: "2" is looked up as a port number,
// "/dev/ttyUSB0" is returned as it stands without checking that it exists.
PortChoice resolvePort(const QString& value) {
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    if (value.isEmpty()) return {{}, QStringLiteral("--port N|DEVICE is required")};
    if (!number.match(value).hasMatch()) return {value, {}};
    // A digit string too long for an int converts to 0, so the range test below refuses it
    // together with 0 and 8.
    const int n = value.toInt();
    if (n < 1 || n > 7) return {{}, QStringLiteral("--port takes 1..7 (COM1..COM7) or a device path")};
    PortChoice choice;
    // The lookup can fail for a number within range. It then writes its reason into choice.error,
    // which travels back with the device.
    choice.device = linkDeviceForPort(n, &choice.error);
    return choice;
}

// A one-line progress bar on stderr, only when it is a terminal.
class ProgressLine {
public:
    // The terminal test is made once, at construction. When stderr goes to a file or a pipe, draw
    // returns at once and finish adds no newline, so logs hold no carriage returns.
    ProgressLine() : on_(::isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine() { finish(); }

    // Both callbacks capture this object, so it has to outlive the transfer that uses them. Each
    // one stores its own part and redraws the whole line, because gauge and indicator arrive
    // separately.
    TransferEvents events() {
        TransferEvents e;
        e.gauge = [this](int v) {
            gauge_ = v;
            draw();
        };
        e.indicator = [this](const QString& t) {
            indicator_ = t;
            draw();
        };
        return e;
    }
    // Ends the bar's line so that the next message starts on a fresh one. Clearing drawn_ makes a
    // repeated call harmless: the commands call it before printing results, and the destructor
    // then adds no second newline.
    void finish() {
        if (on_ && drawn_) std::fputc('\n', stderr);
        drawn_ = false;
    }

private:
    void draw() {
        if (!on_) return;
        // Scales a percentage to 30 cells, rounding down: 50 fills 15, 99 fills 29, and only 100
        // fills the bar. The value is expected within 0..100, since the remaining 30 - filled
        // cells are padded with spaces.
        const int filled = gauge_ * 30 / 100;
        // The carriage return moves back over the previous drawing instead of starting a new line.
        // Padding the number and the indicator to three places keeps the length steady, so a
        // shorter value leaves no old characters behind it.
        const QString line = QStringLiteral("\r[%1%2] %3% %4")
                                 .arg(QString(filled, QLatin1Char('#')), QString(30 - filled, QLatin1Char(' ')))
                                 .arg(gauge_, 3)
                                 .arg(indicator_, -3);
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        std::fflush(stderr);
        drawn_ = true;
    }
    bool on_;
    bool drawn_ = false;
    int gauge_ = 0;
    QString indicator_;
};

// Exit code and words for a transfer that did not finish.
int reportEnd(TransferEnd end, const QString& message, bool write) {
    if (!message.isEmpty()) printErr(message);
    if (end == TransferEnd::NotOpened) return 2;
    printErr(QStringLiteral("t17k: ") + transferEndText(end, write));
    return 1;
}

}  // namespace

int runWrite(const QStringList& args) {
    const QString usageText = QStringLiteral("usage: t17k write PLAN.ini --port N|DEVICE");
    if (wantsHelp(args)) {
        printOut(usageText + QStringLiteral(
            "\nLoads and checks the plan (as \"Контроль\" does), then writes it into the station:\n"
            "command 20, the 25 general bytes and 18 bytes a channel, each byte acknowledged.\n"
            "--port N uses COMn as the programs map it (options file section \"Ports\", else\n"
            "the n-th serial device); --port DEVICE opens the device itself.\n"
            "Exit code: 0 written, 1 the check refused the plan or the station stopped\n"
            "answering, 2 usage, file or port error."));
        return 0;
    }
    QString plan, port;
    for (int i = 0; i < args.size(); ++i) {
        // An option counts only with a value after it: a trailing "--port" falls through to the
        // usage error, as do unknown options and a second plan name. If --port is repeated, the
        // last one wins.
        if (args[i] == QLatin1String("--port") && i + 1 < args.size()) port = args[++i];
        else if (plan.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) plan = args[i];
        else {
            printErr(usageText);
            return 2;
        }
    }
    if (plan.isEmpty() || port.isEmpty()) {
        printErr(usageText);
        return 2;
    }
    const PortChoice choice = resolvePort(port);
    if (choice.device.isEmpty()) {
        printErr(choice.error);
        return 2;
    }
    ProgrammerState state;
    CheckOutcome check;
    // The plan is loaded and checked before any link is created, so a refused plan sends nothing
    // to the station. Code 1 is the check's refusal, whose text is printed here; other codes are
    // passed on as they are.
    if (const int code = loadAndCheckPlan(plan, state, check); code != 0) {
        if (code == 1) printErr(check.message);
        return code;
    }
    auto link = makeSerialLink();
    ProgressLine progress;
    const WriteResult result = writeImage(*link, choice.device, state.image, progress.events());
    // Finished by hand rather than left to the destructor, because the result lines below are
    // printed while the object still exists.
    progress.finish();
    if (result.end != TransferEnd::Done) return reportEnd(result.end, result.message, true);
    printOut(QStringLiteral("Записано каналов: %1 (%2 байт)").arg(state.image.ChannelCount).arg(result.bytesSent));
    return 0;
}

int runRead(const QStringList& args) {
    const QString usageText = QStringLiteral("usage: t17k read --port N|DEVICE [-o PLAN.ini]");
    if (wantsHelp(args)) {
        printOut(usageText + QStringLiteral(
            "\nReads the station's image (command 30) and turns it into a plan, as\n"
            "\"Чтение данных \" does: the settings lines, the station type of the received\n"
            "band code, the channel table and the module. With -o the plan goes into\n"
            "PLAN.ini (Windows-1251, CR LF), else to stdout as UTF-8 lines.\n"
            "Exit code: 0 read, 1 the station stopped sending or sent an image outside\n"
            "the data model, 2 usage, file or port error."));
        return 0;
    }
    QString port, output;
    for (int i = 0; i < args.size(); ++i) {
        // This command takes no bare arguments, so anything but "--port" or "-o" followed by a
        // value ends in the usage error.
        if (args[i] == QLatin1String("--port") && i + 1 < args.size()) port = args[++i];
        else if (args[i] == QLatin1String("-o") && i + 1 < args.size()) output = args[++i];
        else {
            printErr(usageText);
            return 2;
        }
    }
    if (port.isEmpty()) {
        printErr(usageText);
        return 2;
    }
    const PortChoice choice = resolvePort(port);
    if (choice.device.isEmpty()) {
        printErr(choice.error);
        return 2;
    }
    auto link = makeSerialLink();
    ProgressLine progress;
    const ReadResult result = readImage(*link, choice.device, progress.events());
    progress.finish();
    if (result.end != TransferEnd::Done) return reportEnd(result.end, result.message, false);
    // The plan is built from a fresh state and only after a complete read, so a broken transfer
    // creates no partial output. An empty output name is passed on when -o was not given.
    ProgrammerState state;
    applyReadResult(result, state);
    return writePlanOutput(state, output);
}
