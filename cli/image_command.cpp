// t17k image: the bytes "Запись данных " sends for a plan.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "common/hex_byte.h"
#include "programmer/station/image_streams.h"

int runImage(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("image"), QStringLiteral("PLAN.ini [-o FILE]"),
        QStringLiteral("Loads and checks the plan, then prints the bytes \"Запись данных \" sends:\n"
                       "command 20, the 25 general bytes and 18 bytes a channel, as upper-case hex\n"
                       "pairs on one line; with -o FILE the raw bytes go into FILE instead (-o -: to stdout)."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    cl.addValue({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("FILE"),
                QStringLiteral("Write the raw bytes into FILE."));
    cl.addFlag({QStringLiteral("force")}, QString::fromLatin1(kForceHelp));
    if (auto status = cl.parse(args, 1, 1)) return *status;
    ProgrammerState state;
    CheckOutcome outcome;
    // The plan is loaded and checked before any byte is made, so a refused plan prints no hex and
    // creates no output file. The check's message is printed here only for code 1.
    if (const int code = loadAndCheckPlan(cl.argument(0), state, outcome); code != 0) {
        if (code == 1) printErr(outcome.message);
        return code;
    }
    const std::vector<std::uint8_t> bytes = writeStream(state.image);
    if (cl.isSet(QStringLiteral("output"))) {
        // The length is given explicitly because the stream is binary: a zero byte inside it must
        // not end the array.
        const QByteArray raw(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
        return writeOutputFile(cl.value(QStringLiteral("output")), raw, cl.isSet(QStringLiteral("force")));
    }
    // Each byte becomes one pair and a blank goes only between pairs: 0x14, 0x0A gives "14 0A", a
    // form that parseHexText reads back.
    QStringList hex;
    hex.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::uint8_t b : bytes) hex << HexByte(b);
    printOut(hex.join(QLatin1Char(' ')));
    return 0;
}
