#include "cli/plan_session.h"

#include "cli/output.h"
#include "programmer/plan/plan_file.h"

std::array<bool, 6> moduleTicks(std::uint8_t moduleType) {
    std::array<bool, 6> ticks{};
    if (moduleType < ticks.size()) ticks[moduleType] = true;
    return ticks;
}

int loadAndCheckPlan(const QString& path, ProgrammerState& state, CheckOutcome& outcome) {
    auto loaded = loadPlanFile(path);
    if (!loaded) {
        printErr(loaded.error());
        return 2;
    }
    applyChannelPlan(std::move(loaded).value(), state);
    outcome = RunDataCheck(state, moduleTicks(state.ModuleType));
    return outcome.passed ? 0 : 1;
}

int writePlanOutput(const ProgrammerState& state, const QString& output, bool force) {
    if (!output.isEmpty()) {
        const Result<QByteArray> bytes = iniFileBytes(
            output, planDocument(state.table, state.generalSettings, state.BandCode, state.ModuleType));
        if (!bytes) {
            printErr(bytes.error());
            return 2;
        }
        return writeOutputFile(output, *bytes, force);
    }
    printOut(planDocument(state.table, state.generalSettings, state.BandCode, state.ModuleType)
                 .lines()
                 .join(QLatin1Char('\n')));
    return 0;
}
