/*
 * Turns a plan file into a checked ProgrammerState, and a state back into a plan file, JSON or
 * text. loadAndCheckPlan goes from the INI document to the plan, applies it to the state and then
 * runs the check, stopping at the first step that fails. writePlanOutput saves the file first and
 * prints afterwards, so a failed save leaves no result on stdout.
 */
#include "cli/plan_session.h"

#include "cli/json_output.h"
#include "cli/output.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/plan_file.h"

// moduleType 2 sets ticks[2] alone. The size test keeps larger values from writing past the array.
std::array<bool, 6> moduleTicks(std::uint8_t moduleType) {
    std::array<bool, 6> ticks{};
    if (moduleType < ticks.size()) ticks[moduleType] = true;
    return ticks;
}

int loadAndCheckPlan(const QString& path, ProgrammerState& state, CheckOutcome& outcome) {
    const auto doc = loadIniFile(path);
    if (!doc) {
        printErr(doc.error());
        return 2;
    }
    auto loaded = planFromDocument(*doc);
    if (!loaded) {
        printErr(loaded.error());
        return 2;
    }
    // A README or a CSV given by mistake fails the check on its first
    // channel; say first what the file lacks.
    const bool noPlanSections =
        loaded->table.rows.empty() && !doc->sectionExists(QString::fromUtf8(kGeneralSection));
    // The move empties loaded, so noPlanSections has to be worked out before this line.
    applyChannelPlan(std::move(loaded).value(), state);
    // The ticks come from state.ModuleType, which holds the plan's module only once the plan has
    // been applied.
    outcome = RunDataCheck(state, moduleTicks(state.ModuleType));
    if (!outcome.passed && noPlanSections)
        outcome.message =
            QStringLiteral("в файле %1 нет ни одного раздела плана\n").arg(path) + outcome.message;
    return outcome.passed ? 0 : 1;
}

int writePlanOutput(const ProgrammerState& state, const QString& output, bool force, bool json) {
    if (!output.isEmpty()) {
        // The bytes are made in full before the output is touched; a plan that cannot be turned
        // into them leaves an existing file as it was.
        const Result<QByteArray> bytes = iniFileBytes(
            output, planDocument(state.table, state.generalSettings, state.BandCode, state.ModuleType));
        if (!bytes) {
            printErr(bytes.error());
            return 2;
        }
        if (const int status = writeOutputFile(output, *bytes, force); status != 0) return status;
    }
    if (json) {
        QJsonObject doc = planJson(state);
        // Added here because planJson describes the plan alone; this point is reached only on
        // success, hence the constant 0.
        doc.insert(QStringLiteral("status"), 0);
        printJson(doc);
        return 0;
    }
    // With a file written and no JSON asked for, stdout stays empty.
    if (!output.isEmpty()) return 0;
    printOut(planDocument(state.table, state.generalSettings, state.BandCode, state.ModuleType)
                 .lines()
                 .join(QLatin1Char('\n')));
    return 0;
}
