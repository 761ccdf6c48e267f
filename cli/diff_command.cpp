// t17k diff: what differs between two plan files.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "programmer/plan/plan_diff.h"
#include "programmer/plan/plan_file.h"

int runDiff(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("diff"), QStringLiteral("A.ini B.ini"),
        QStringLiteral(
            "Lists what differs between two plans: \"Тип\", \"ТипВУ\", the general settings key by\n"
            "key, and the channels matched by number, column by column (\"A → B\").\n"
            "Exit status: 0 equal, 1 different, 2 usage or file error."));
    cl.addArgument(QStringLiteral("A.ini"), QStringLiteral("The first plan."));
    cl.addArgument(QStringLiteral("B.ini"), QStringLiteral("The second plan."));
    if (auto status = cl.parse(args, 2, 2)) return *status;
    auto a = loadPlanFile(cl.argument(0));
    if (!a) {
        printErr(a.error());
        return 2;
    }
    auto b = loadPlanFile(cl.argument(1));
    if (!b) {
        printErr(b.error());
        return 2;
    }
    const QStringList lines =
        planDifferences(a.value(), b.value(), QStringLiteral("в A"), QStringLiteral("в B"));
    if (lines.isEmpty()) {
        printOut(QStringLiteral("Планы совпадают."));
        return 0;
    }
    for (const QString& line : lines) printOut(line);
    return 1;
}
