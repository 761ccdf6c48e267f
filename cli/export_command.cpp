// t17k export: a plan's channel table as CSV, the spreadsheet form or CHIRP's.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "programmer/plan/chirp_csv.h"
#include "programmer/plan/plan_csv.h"
#include "programmer/plan/plan_file.h"

// Loads the plan, builds the CSV in memory in one of two forms and passes it to writeOutputFile,
// whose result is the exit status. A plan that can't be loaded gives 2 and no output file is
// touched.
int runExport(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("export"), QStringLiteral("PLAN.ini [-o FILE.csv] [--chirp]"),
        QStringLiteral("Writes the plan's channel table as CSV: by default the form a spreadsheet opens\n"
                       "(the grid's headers and cells, \";\" between fields, UTF-8 with a byte order mark),\n"
                       "with --chirp CHIRP's columns. What CHIRP has no place for is listed on stderr.\n"
                       "The general settings are not exported. Without -o (or with -o -) the CSV goes to stdout."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    cl.addValue({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("FILE.csv"),
                QStringLiteral("Write the CSV here instead of stdout."));
    cl.addFlag({QStringLiteral("force")}, QString::fromLatin1(kForceHelp));
    cl.addFlag({QStringLiteral("chirp")}, QStringLiteral("CHIRP's CSV instead of the spreadsheet form."));
    if (auto status = cl.parse(args, 1, 1)) return *status;
    auto plan = loadPlanFile(cl.argument(0));
    if (!plan) {
        printErr(plan.error());
        return 2;
    }
    // Filled only by the CHIRP form; for the spreadsheet form it stays empty and the loop below
    // prints nothing.
    QStringList notes;
    // The CHIRP form is also given the settings lines, while the spreadsheet form is made from the
    // channel table alone.
    const QByteArray bytes = cl.isSet(QStringLiteral("chirp"))
                                 ? chirpCsvBytes(plan.value().table, plan.value().settingsLines, &notes)
                                 : planCsvBytes(plan.value().table);
    // The notes go to stderr, so a CSV sent to stdout can be piped on without them mixed in.
    for (const QString& note : notes) printErr(note);
    const QString output = cl.value(QStringLiteral("output"));
    // Leaving out -o is turned into "-", so both ways of asking for stdout take the same path.
    return writeOutputFile(output.isEmpty() ? QStringLiteral("-") : output, bytes,
                           cl.isSet(QStringLiteral("force")));
}
