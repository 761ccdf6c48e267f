#pragma once
// The command line of one t17k command, on QCommandLineParser: its options
// and arguments, "t17k COMMAND --help" (a help option anywhere on the line
// prints the help and does nothing else), and the refusal of unknown
// options, missing or extra arguments with the usage and exit status 2.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

class CommandLine {
public:
    // syntax: the arguments as the usage line shows them ("PLAN.ini [-o FILE]");
    // description: what the command does, for --help (the exit statuses
    // follow it, the same table for every command).
    CommandLine(const QString& command, const QString& syntax, const QString& description);

    void addFlag(const QStringList& names, const QString& description);
    void addValue(const QStringList& names, const QString& valueName, const QString& description,
                  const QString& defaultValue = {});
    void addArgument(const QString& name, const QString& description);

    // Parses the arguments after the command name. Nothing when the command
    // is to go on; else the exit status (0 after --help, 2 after a usage
    // error, which is printed with the usage line).
    std::optional<int> parse(const QStringList& args, int minArguments, int maxArguments);

    bool isSet(const QString& name) const { return parser_.isSet(name); }
    QString value(const QString& name) const { return parser_.value(name); }
    QStringList values(const QString& name) const { return parser_.values(name); }
    QStringList arguments() const { return parser_.positionalArguments(); }
    QString argument(int i) const { return arguments().value(i); }

    // When the option is not given: says that it is missing, with the usage
    // line, and gives exit status 2.
    std::optional<int> require(const QString& name) const;
    // Says what is wrong with the usage line; exit status 2.
    int refuse(const QString& what) const;

    QString usageLine() const;
    QString helpText() const;

private:
    QString command_;
    QString syntax_;
    QStringList argumentNames_;
    QStringList valueNames_;  // "name=VALUE" of each option that takes one
    QCommandLineParser parser_;
};
