// t17k check, t17k image: a plan file through "Контроль".

#include "cli/commands.h"
#include "cli/plan_session.h"
#include "common/hex_byte.h"
#include "programmer/station/image_streams.h"

#include <QFile>

// The status of loadAndCheckPlan is passed on unchanged.
int runCheck(const QStringList& args) {
    if (wantsHelp(args)) {
        printOut(
            QStringLiteral("usage: t17k check PLAN.ini\n"
                           "Loads the plan as \"Чтение файла\" does (station type from \"Тип\", module from\n"
                           "\"ТипВУ\") and runs \"Контроль\". Prints the message the program shows.\n"
                           "Exit code: 0 the data is correct, 1 refused, 2 usage or file error."));
        return 0;
    }
    if (args.size() != 1) {
        printErr(QStringLiteral("usage: t17k check PLAN.ini"));
        return 2;
    }
    ProgrammerState state;
    CheckOutcome outcome;
    const int code = loadAndCheckPlan(args[0], state, outcome);
    // With 2 the reason is already on stderr and no check has run. Passed or refused, the message
    // is this command's result and so goes to stdout.
    if (code != 2) printOut(outcome.message);
    return code;
}

// Arguments are read by hand, then the plan has to pass the check before its bytes are built. They
// end up as hex text on stdout or raw in the file of -o, not both.
int runImage(const QStringList& args) {
    if (wantsHelp(args)) {
        printOut(
            QStringLiteral("usage: t17k image PLAN.ini [-o FILE]\n"
                           "Loads and checks the plan, then prints the bytes \"Запись данных \" sends:\n"
                           "command 20, the 25 general bytes and 18 bytes a channel, as upper-case hex\n"
                           "pairs on one line; with -o FILE the raw bytes go into FILE instead.\n"
                           "Exit code: 0 done, 1 the check refused the plan, 2 usage or file error."));
        return 0;
    }
    QString plan, output;
    for (int i = 0; i < args.size(); ++i) {
        // -o counts only with a value after it. As the last argument it drops to the final branch,
        // which empties plan and ends the loop.
        if (args[i] == QLatin1String("-o") && i + 1 < args.size())
            output = args[++i];
        else if (plan.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            plan = args[i];
        else
            plan.clear(), i = static_cast<int>(args.size());
    }
    // An empty plan stands for every usage error here: no name, an unknown option, or a second
    // name. With "a.ini b.ini" the first sets plan, the second finds it taken and clears it.
    if (plan.isEmpty()) {
        printErr(QStringLiteral("usage: t17k image PLAN.ini [-o FILE]"));
        return 2;
    }
    ProgrammerState state;
    CheckOutcome outcome;
    if (const int code = loadAndCheckPlan(plan, state, outcome); code != 0) {
        // A refusal goes to stderr, unlike in runCheck, because stdout is kept for the hex line.
        // For code 2 the reason has already been printed.
        if (code == 1) printErr(outcome.message);
        return code;
    }
    // Reached only with a plan that passed the check, so a refused one never becomes a stream.
    const std::vector<std::uint8_t> bytes = writeStream(state.image);
    if (!output.isEmpty()) {
        QFile file(output);
        const QByteArray raw(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
        // When the open fails, write is not called; a count other than raw.size() is a failure as
        // well. Both end with status 2 and the file's own error text.
        if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size()) {
            printErr(QStringLiteral("Не удается записать файл \"%1\": %2").arg(output, file.errorString()));
            return 2;
        }
        return 0;
    }
    QStringList hex;
    hex.reserve(static_cast<qsizetype>(bytes.size()));
    // One pair a byte, joined with spaces below: the bytes 20 and 10 become "14 0A".
    for (std::uint8_t b : bytes) hex << HexByte(b);
    printOut(hex.join(QLatin1Char(' ')));
    return 0;
}
