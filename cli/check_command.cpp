// t17k check: a plan file through "Контроль".

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/output.h"
#include "cli/plan_session.h"

#include <QRegularExpression>

namespace {

// The row, channel and column a refusal names, read from its words (the
// check's messages name them in these few forms).
QJsonObject refusedPlace(const QString& message) {
    // Compiled once, on the first call, and searched for anywhere in the message: "строчке №12"
    // gives row 12.
    static const QRegularExpression row(QStringLiteral("строчке №(\\d+)"));
    static const QRegularExpression channel(QStringLiteral("канале №(\\d+)"));
    // Either word may stand before the quoted name, and the capture stops at the next quote, so
    // the name itself comes without its quotes.
    static const QRegularExpression column(QStringLiteral("(?:колонке|поле) \"([^\"]+)\""));
    // No match gives null rather than 0, so a message that names no row is not read as naming row
    // 0.
    const auto number = [&](const QRegularExpression& re) -> QJsonValue {
        const QRegularExpressionMatch m = re.match(message);
        return m.hasMatch() ? QJsonValue(m.captured(1).toInt()) : QJsonValue(QJsonValue::Null);
    };
    const QRegularExpressionMatch c = column.match(message);
    return {
        {QStringLiteral("row"), number(row)},
        {QStringLiteral("channel"), number(channel)},
        {QStringLiteral("column"), c.hasMatch() ? QJsonValue(c.captured(1)) : QJsonValue(QJsonValue::Null)}};
}

}  // namespace

// Parses the line, lets loadAndCheckPlan fill the state and the outcome, then shows the outcome as
// plain text or as one JSON object. The exit status is the code of loadAndCheckPlan in either
// form.
int runCheck(const QStringList& args) {
    CommandLine cl(
        QStringLiteral("check"), QStringLiteral("PLAN.ini [--json]"),
        QStringLiteral("Loads the plan as \"Чтение файла\" does (station type from \"Тип\", module from\n"
                       "\"ТипВУ\") and runs \"Контроль\". Prints the message the program shows."));
    cl.addArgument(QStringLiteral("PLAN.ini"), QStringLiteral("The plan file."));
    addJsonOption(cl);
    if (auto status = cl.parse(args, 1, 1)) return *status;
    ProgrammerState state;
    CheckOutcome outcome;
    const int code = loadAndCheckPlan(cl.argument(0), state, outcome);
    // Status 2 ends the command before the outcome is used, so no JSON document is printed in that
    // case, even with --json.
    if (code == 2) return code;
    if (!cl.isSet(QStringLiteral("json"))) {
        printOut(outcome.message);
        return code;
    }
    QJsonObject doc{{QStringLiteral("status"), code},
                    {QStringLiteral("passed"), outcome.passed},
                    {QStringLiteral("message"), outcome.message}};
    // A passed plan gets the same three keys, all null, so the document has one shape whatever the
    // result.
    const QJsonObject place = outcome.passed ? QJsonObject{{QStringLiteral("row"), QJsonValue::Null},
                                                           {QStringLiteral("channel"), QJsonValue::Null},
                                                           {QStringLiteral("column"), QJsonValue::Null}}
                                             : refusedPlace(outcome.message);
    // The place is merged into the top level, beside "status" and "message", not nested under a
    // key of its own.
    for (auto it = place.begin(); it != place.end(); ++it) doc.insert(it.key(), it.value());
    printJson(doc);
    return code;
}
