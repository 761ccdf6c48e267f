// t17k diff: what differs between two plan files.

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/output.h"
#include "programmer/plan/plan_diff.h"
#include "programmer/plan/plan_file.h"

#include <QJsonArray>

namespace {

// A missing value becomes null while an empty one stays "", so the two can be told apart in the
// output.
QJsonValue textOrAbsent(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// "old" is the value before and "new" the value after; "text" is the same line that the plain
// output prints.
QJsonObject differenceJson(const PlanDifference& d) {
    return {{QStringLiteral("what"), planDifferenceWhatName(d.what)},
            {QStringLiteral("channel"), textOrNull(d.channel)},
            {QStringLiteral("column"), textOrNull(d.column)},
            {QStringLiteral("old"), textOrAbsent(d.before)},
            {QStringLiteral("new"), textOrAbsent(d.after)},
            {QStringLiteral("text"), d.line}};
}

}  // namespace

// Loads both plans, has planDifferenceList compare them and prints the list as lines or as JSON.
// The exit status follows the custom of diff: 0 for equal, 1 for different, 2 when a file can't be
// loaded.
int runDiff(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("diff"), QStringLiteral("A.ini B.ini [--json]"),
        QStringLiteral(
            "Lists what differs between two plans: \"Тип\", \"ТипВУ\", the general settings key by\n"
            "key, and the channels matched by number, column by column (\"A → B\"). Values are\n"
            "compared as the data check reads them: \"150000\" and \"150000,00\" are the same\n"
            "number; texts that are no number are compared as texts."));
    cl.addArgument(QStringLiteral("A.ini"), QStringLiteral("The first plan."));
    cl.addArgument(QStringLiteral("B.ini"), QStringLiteral("The second plan."));
    addJsonOption(cl);
    if (auto status = cl.parse(args, 2, 2)) return *status;
    auto a = loadPlanFile(cl.argument(0));
    // The second file is read only after the first has loaded, so when both are bad just the first
    // is reported.
    if (!a) {
        printErr(a.error());
        return 2;
    }
    auto b = loadPlanFile(cl.argument(1));
    if (!b) {
        printErr(b.error());
        return 2;
    }
    const std::vector<PlanDifference> differences =
        planDifferenceList(a.value(), b.value(), QStringLiteral("в A"), QStringLiteral("в B"));
    // Worked out once, so the "status" in the JSON and the exit status can't disagree.
    const int status = differences.empty() ? 0 : 1;
    if (cl.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        // Equal plans give an empty "differences" list, not a missing key.
        for (const PlanDifference& d : differences) list.append(differenceJson(d));
        printJson({{QStringLiteral("status"), status}, {QStringLiteral("differences"), list}});
        return status;
    }
    // Equal plans get this one sentence, as the loop below then has nothing to print.
    if (differences.empty()) printOut(QStringLiteral("Планы совпадают."));
    for (const PlanDifference& d : differences) printOut(d.line);
    return status;
}
