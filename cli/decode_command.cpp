// t17k decode: a station's read stream into the plan file "Запись в файл" writes.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/hex_text.h"
#include "cli/json_output.h"
#include "cli/output.h"
#include "cli/plan_session.h"
#include "programmer/plan/station_read.h"

#include <QFile>

// Reads the whole dump, turns it into bytes, decodes these into a fresh ProgrammerState and hands
// that to writePlanOutput, whose result is the exit status. A file that can't be opened or is no
// hex text gives 2, a stream the decoder refuses gives 1.
int runDecode(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("decode"), QStringLiteral("DUMP [--hex] [-o PLAN.ini] [--json]"),
        QStringLiteral("DUMP holds the bytes a station sends after command 30 (28 general bytes,\n"
                       "18 a channel); with --hex it is a text of hex pairs instead. The read is\n"
                       "applied as \"Чтение данных \" does (profile of the received band code, module\n"
                       "of the received module type) and the plan file \"Запись в файл\" would write\n"
                       "goes to PLAN.ini (Windows-1251, CR LF), or to stdout as UTF-8 lines without -o."));
    cl.addArgument(QStringLiteral("DUMP"), QStringLiteral("The received bytes."));
    cl.addFlag({QStringLiteral("hex")}, QStringLiteral("DUMP is a text of hex pairs."));
    cl.addValue({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("PLAN.ini"),
                QStringLiteral("Write the plan file here instead of stdout."));
    cl.addFlag({QStringLiteral("force")}, QString::fromLatin1(kForceHelp));
    addJsonOption(cl);
    // Exactly one argument is let through, so argument(0) below is present.
    if (auto status = cl.parse(args, 1, 1)) return *status;
    const QString dump = cl.argument(0);
    QFile file(dump);
    if (!file.open(QIODevice::ReadOnly)) {
        printErr(QStringLiteral("Не удается открыть файл \"%1\": %2").arg(dump, file.errorString()));
        return 2;
    }
    QByteArray bytes = file.readAll();
    // Without --hex the file's bytes are used as they are. With it the text is replaced by the
    // parsed bytes, so the code below handles one form.
    if (cl.isSet(QStringLiteral("hex"))) {
        const auto parsed = parseHexText(bytes);
        if (!parsed) {
            printErr(QStringLiteral("Файл \"%1\" не является текстом шестнадцатеричных байтов").arg(dump));
            return 2;
        }
        bytes = *parsed;
    }

    ProgrammerState state;
    // The span only points into bytes and owns nothing: it must be made after the --hex step has
    // replaced them, and bytes must not change until decoding is done.
    const std::span<const std::uint8_t> stream(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                               static_cast<std::size_t>(bytes.size()));
    // On failure the command ends here, before the output file is touched.
    if (const auto decoded = decodeReadStream(stream, state); !decoded) {
        printErr(decoded.error());
        return 1;
    }
    // Both names belong to one option, so asking for "output" also finds what was given with -o.
    // Without the option the text is empty.
    return writePlanOutput(state, cl.value(QStringLiteral("output")), cl.isSet(QStringLiteral("force")),
                           cl.isSet(QStringLiteral("json")));
}
