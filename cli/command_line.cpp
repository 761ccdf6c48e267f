#include "cli/command_line.h"

#include "cli/output.h"

CommandLine::CommandLine(const QString& command, const QString& syntax, const QString& description)
    : command_(command), syntax_(syntax) {
    parser_.setApplicationDescription(description);
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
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
}

void CommandLine::addArgument(const QString& name, const QString& description) {
    parser_.addPositionalArgument(name, description);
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
    return text;
}

std::optional<int> CommandLine::parse(const QStringList& args, int minArguments, int maxArguments) {
    const bool parsed = parser_.parse(QStringList{QStringLiteral("t17k")} + args);
    if (parsed && parser_.isSet(QStringLiteral("help"))) {
        printOut(helpText());
        return 0;
    }
    QString error;
    if (!parsed) error = parser_.errorText();
    else if (arguments().size() < minArguments) error = QStringLiteral("missing argument");
    else if (arguments().size() > maxArguments)
        error = QStringLiteral("unexpected argument \"%1\"").arg(arguments().value(maxArguments));
    if (error.isEmpty()) return std::nullopt;
    printErr(QStringLiteral("t17k %1: %2").arg(command_, error));
    printErr(usageLine() + QStringLiteral("   (t17k %1 --help for more)").arg(command_));
    return 2;
}
