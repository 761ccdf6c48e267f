// t17k: the channel programmer's work without its window.

#include "cli/commands.h"
#include "cli/plan_session.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

struct Subcommand {
    const char* name;
    int (*run)(const QStringList&);
    const char* summary;
};

constexpr Subcommand kSubcommands[] = {
    {"check", runCheck, "run \"Контроль\" on a plan file"},
    {"image", runImage, "the bytes \"Запись данных \" would send for a plan"},
    {"decode", runDecode, "turn a station's read stream into a plan file"},
    {"write", runWrite, "write a plan into a station"},
    {"read", runRead, "read a station into a plan file"},
    {"protocol", runProtocol, "make the test protocol of a plan"},
};

void usage(bool asked) {
    QString text = QStringLiteral("usage: t17k COMMAND [ARGS]   (t17k COMMAND --help for more)\n");
    for (const Subcommand& s : kSubcommands)
        text +=
            QStringLiteral("  %1 %2\n").arg(QString::fromUtf8(s.name), -9).arg(QString::fromUtf8(s.summary));
    text.chop(1);
    asked ? printOut(text) : printErr(text);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        usage(false);
        return 2;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        usage(true);
        return 0;
    }
    for (const Subcommand& s : kSubcommands)
        if (name == QLatin1String(s.name)) return s.run(args);
    printErr(QStringLiteral("t17k: unknown command \"%1\"").arg(name));
    usage(false);
    return 2;
}
