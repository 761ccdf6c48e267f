#include "cli/plan_session.h"

#include "programmer/plan/plan_file.h"

#include <cstdio>

std::optional<QString> loadPlanIntoState(const QString& path, ProgrammerState& state) {
    auto result = loadPlanFile(path);
    if (auto* error = std::get_if<QString>(&result)) return *error;
    applyLoadedPlan(std::move(std::get<LoadedPlan>(result)), state);
    return std::nullopt;
}

std::array<bool, 6> moduleTicks(std::uint8_t moduleType) {
    std::array<bool, 6> ticks{};
    if (moduleType < ticks.size()) ticks[moduleType] = true;
    return ticks;
}

int loadAndCheckPlan(const QString& path, ProgrammerState& state, CheckOutcome& outcome) {
    if (auto error = loadPlanIntoState(path, state)) {
        printErr(*error);
        return 2;
    }
    outcome = RunDataCheck(state, moduleTicks(state.ModuleType));
    return outcome.passed ? 0 : 1;
}

namespace {
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}
}  // namespace

void printOut(const QString& text) {
    print(stdout, text);
}
void printErr(const QString& text) {
    print(stderr, text);
}

bool wantsHelp(const QStringList& args) {
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

int writePlanOutput(const ProgrammerState& state, const QString& output) {
    if (!output.isEmpty()) {
        const Result<> saved =
            savePlanFile(output, state.table, state.generalSettings, state.BandCode, state.ModuleType);
        if (!saved.ok()) {
            printErr(saved.error());
            return 2;
        }
        return 0;
    }
    printOut(planDocument(state.table, state.generalSettings, state.BandCode, state.ModuleType)
                 .lines()
                 .join(QLatin1Char('\n')));
    return 0;
}
