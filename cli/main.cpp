// t17k: the channel programmer's work without its window.

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/output.h"
#include "common/qt_translations.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// A row of the dispatch table. run gets the arguments after the command's name, and what it
// returns becomes the process's exit status, unless stdout turns out unwritten at the end.
struct Command {
    const char* name;
    int (*run)(const QStringList&);
    const char* summary;
};

// One line a command.
constexpr Command kCommands[] = {
    {"check", runCheck, "run \"Контроль\" on a plan file"},
    {"image", runImage, "the bytes \"Запись данных \" would send for a plan"},
    {"decode", runDecode, "turn a station's read stream into a plan file"},
    {"write", runWrite, "write a plan into a station"},
    {"read", runRead, "read a station into a plan file"},
    {"protocol", runProtocol, "make the test protocol of a plan"},
    {"report", runReport, "read or write the numeric series of a report workbook"},
    {"doctor", runDoctor, "what stands between this computer and a station"},
    {"history", runHistory, "the calibration records of a station"},
    {"station", runStation, "everything the workshop ledger holds about a station"},
    {"export", runExport, "a plan's channel table as CSV (spreadsheet or CHIRP)"},
    {"import", runImport, "a CSV channel list into a plan file"},
    {"diff", runDiff, "what differs between two plan files"},
    {"fleet", runFleet, "write one plan into the stations on several ports at once"},
};

// Built from kCommands, so a new row appears in the help without a second edit. The width -9 pads
// names on the right: "protocol" (8 letters) gets one space more, then the one in the format.
QString usage() {
    QString text =
        QStringLiteral("usage: t17k COMMAND [OPTIONS] [ARGS]   (t17k COMMAND --help for more)\n\nCommands:");
    for (const Command& c : kCommands)
        text +=
            QStringLiteral("\n  %1 %2").arg(QString::fromUtf8(c.name), -9).arg(QString::fromUtf8(c.summary));
    return text + QStringLiteral("\n\n") + exitStatusTable();
}

// Takes its own copy of args because takeFirst removes the command's name from it. Help that was
// asked for goes to stdout with status 0; the same text after a missing or unknown command goes to
// stderr with 2, so a script reading stdout does not take it for a result.
int dispatch(QStringList args) {
    if (args.isEmpty()) {
        printErr(usage());
        return 2;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        printOut(usage());
        return 0;
    }
    if (name == QLatin1String("--version")) {
        printOut(QStringLiteral("t17k ") + QCoreApplication::applicationVersion());
        return 0;
    }
    // The comparison is exact and case-sensitive: "Check" falls through to the unknown command
    // message.
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name)) return c.run(args);
    printErr(QStringLiteral("t17k: unknown command \"%1\"").arg(name));
    printErr(usage());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("t17k"));
    QCoreApplication::setApplicationVersion(QStringLiteral(T17K_VERSION));
    installQtRussianTranslations(app);
    // mid(1) drops the program's own name: "t17k check a.ini" arrives as {"check", "a.ini"}.
    const int status = dispatch(app.arguments().mid(1));
    // stdout is buffered, so a full disk may show only at this flush. A command that succeeded
    // then ends with 2; one that already failed keeps its own status.
    if (!flushOutput()) return status == 0 ? 2 : status;
    return status;
}
