// t17k decode: a station's read stream into the plan file "Запись в файл" writes.

#include "cli/commands.h"
#include "cli/plan_session.h"
#include "programmer/plan/image_decode.h"

#include <QFile>

namespace {

// Hex pairs separated by blanks (the form t17k image prints).
std::optional<QByteArray> parseHexText(const QByteArray& text) {
    const QList<QByteArray> parts = text.simplified().split(' ');
    QByteArray out;
    for (const QByteArray& part : parts) {
        if (part.isEmpty()) continue;
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok || part.size() > 2 || value > 255) return std::nullopt;
        out.append(static_cast<char>(value));
    }
    return out;
}

}  // namespace

int runDecode(const QStringList& args) {
    const QString usageText = QStringLiteral("usage: t17k decode DUMP [--hex] [-o PLAN.ini]");
    if (wantsHelp(args)) {
        printOut(usageText +
                 QStringLiteral(
                     "\nDUMP holds the bytes a station sends after command 30 (28 general bytes,\n"
                     "18 a channel); with --hex it is a text of hex pairs instead. The read is\n"
                     "applied as \"Чтение данных \" does (profile of the received band code, module\n"
                     "of the received module type) and the plan file \"Запись в файл\" would write\n"
                     "goes to PLAN.ini (Windows-1251, CR LF), or to stdout as UTF-8 lines without -o.\n"
                     "Exit code: 0 done, 1 the image lies outside the data model, 2 usage or file error."));
        return 0;
    }
    QString dump, output;
    bool hex = false, bad = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o") && i + 1 < args.size())
            output = args[++i];
        else if (args[i] == QLatin1String("--hex"))
            hex = true;
        else if (dump.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            dump = args[i];
        else
            bad = true;
    }
    if (bad || dump.isEmpty()) {
        printErr(usageText);
        return 2;
    }
    QFile file(dump);
    if (!file.open(QIODevice::ReadOnly)) {
        printErr(QStringLiteral("Не удается открыть файл \"%1\": %2").arg(dump, file.errorString()));
        return 2;
    }
    QByteArray bytes = file.readAll();
    if (hex) {
        const auto parsed = parseHexText(bytes);
        if (!parsed) {
            printErr(QStringLiteral("Файл \"%1\" не является текстом шестнадцатеричных байтов").arg(dump));
            return 2;
        }
        bytes = *parsed;
    }

    ProgrammerState state;
    const std::span<const std::uint8_t> stream(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                               static_cast<std::size_t>(bytes.size()));
    if (auto fault = decodeReadStream(stream, state)) {
        printErr(*fault);
        return 1;
    }
    return writePlanOutput(state, output);
}
