/*
 * Wraps QCommandLineParser so that a command declares its options and arguments first, then calls
 * parse() once and reads the values. Next to the parser it keeps its own lists of argument names
 * and "name=VALUE" texts, which serve to word the refusals. A help request is answered before Qt
 * parses anything, and each refusal goes through refuse(), which prints to stderr and gives 2.
 * Help text goes to stdout.
 */
#include "cli/command_line.h"

#include "cli/exit_status.h"
#include "cli/output.h"

namespace {

// A help request, however it is spelled; everything after "--" is an argument.
bool asksForHelp(const QStringList& args) {
    for (const QString& a : args) {
        if (a == QLatin1String("--")) return false;
        // The raw words are compared, before it is known which of them are option values, so "-o
        // --help" asks for help too.
        for (const char* help : {"-h", "-?", "--help", "-help", "--help-all", "-help-all"})
            if (a == QLatin1String(help)) return true;
    }
    return false;
}

}  // namespace

CommandLine::CommandLine(const QString& command, const QString& syntax, const QString& description)
    : command_(command), syntax_(syntax) {
    parser_.setApplicationDescription(description);
    // With this mode "-json" means "--json" and not the four short options j, s, o and n.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // parse() does not act on this option, as Qt's process() would; it is added so that the help
    // text lists it.
    parser_.addHelpOption();
}

void CommandLine::addFlag(const QStringList& names, const QString& description) {
    parser_.addOption(QCommandLineOption(names, description));
}

void CommandLine::addValue(const QStringList& names, const QString& valueName, const QString& description,
                           const QString& defaultValue) {
    QCommandLineOption option(names, description, valueName);
    if (!defaultValue.isEmpty()) option.setDefaultValue(defaultValue);
    parser_.addOption(option);
    // One entry for each spelling, such as "o=PLAN.ini" and "output=PLAN.ini", so require() finds
    // the value name by either.
    for (const QString& name : names) valueNames_ << name + QLatin1Char('=') + valueName;
}

void CommandLine::addArgument(const QString& name, const QString& description) {
    parser_.addPositionalArgument(name, description);
    // The order of the calls is the order of the positions: parse() looks up a missing argument's
    // name by its index here.
    argumentNames_ << name;
}

std::optional<int> CommandLine::require(const QString& name) const {
    if (parser_.isSet(name)) return std::nullopt;
    QString shown = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    // For "port" the entry "port=N|DEVICE" turns "--port" into "--port N|DEVICE". The "=" in the
    // prefix keeps "o" from matching "output=...".
    for (const QString& v : valueNames_)
        if (v.startsWith(name + QLatin1Char('='))) shown += QLatin1Char(' ') + v.mid(name.size() + 1);
    return refuse(QStringLiteral("не указан %1").arg(shown));
}

int CommandLine::refuse(const QString& what) const {
    // Both places are filled in one pass, so a "%1" inside the message stays as it is.
    printErr(QStringLiteral("t17k %1: %2").arg(command_, what));
    printErr(usageLine() + QStringLiteral("   (t17k %1 --help for more)").arg(command_));
    return 2;
}

QString CommandLine::usageLine() const {
    return QStringLiteral("usage: t17k %1 %2").arg(command_, syntax_).trimmed();
}

QString CommandLine::helpText() const {
    // Qt's own first line names the program only; ours names the command.
    QString text = parser_.helpText();
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    text = usageLine() + text.mid(firstBreak);
    while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text + QStringLiteral("\n\n") + exitStatusTable();
}

std::optional<int> CommandLine::parse(const QStringList& args, int minArguments, int maxArguments) {
    // Help comes before the checks, so it works on a line that lacks its required arguments.
    if (asksForHelp(args)) {
        printOut(helpText());
        return 0;
    }
    // Qt takes the first word as the program's name and skips it, hence the one put in front.
    const bool parsed = parser_.parse(QStringList{QStringLiteral("t17k")} + args);
    // The first failed check words the error. With A.ini alone where two arguments are needed, one
    // is present and the name at index 1, B.ini, is reported.
    QString error;
    if (!parsed)
        error = parser_.errorText();
    else if (arguments().size() < minArguments)
        error = QStringLiteral("не указан аргумент %1").arg(argumentNames_.value(arguments().size()));
    else if (arguments().size() > maxArguments)
        error = QStringLiteral("лишний аргумент \"%1\"").arg(arguments().value(maxArguments));
    if (error.isEmpty()) return std::nullopt;
    return refuse(error);
}
