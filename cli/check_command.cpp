// t17k check: a plan file through "Контроль".

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/plan_session.h"

int runCheck(const QStringList& args) {
    CommandLine cl(QStringLiteral("check"), QStringLiteral("PLAN.ini"),
                   QStringLiteral("Loads the plan as \"Чтение файла\" does (station type from \"Тип\", module from\n"
                                  "\"ТипВУ\") and runs \"Контроль\". Prints the message the program shows.\n"
                                  "Exit status: 0 the data is correct, 1 refused, 2 usage or file error."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    if (auto status = cl.parse(args, 1, 1)) return *status;
    ProgrammerState state;
    CheckOutcome outcome;
    const int code = loadAndCheckPlan(cl.argument(0), state, outcome);
    if (code != 2) printOut(outcome.message);
    return code;
}
