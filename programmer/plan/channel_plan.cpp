/*
 * Copies the plan's parts out of the program state and puts a plan back into it.
 */
#include "programmer/plan/channel_plan.h"

#include "programmer/plan/programmer_state.h"

ChannelPlan planOfState(const ProgrammerState& state) {
    return {state.generalSettings, state.BandCode, state.ModuleType, state.table};
}

void applyChannelPlan(ChannelPlan plan, ProgrammerState& state) {
    state.generalSettings = std::move(plan.settingsLines);
    // The profile depends on the band code, so both are set through this call.
    SelectProfileByBandCode(state, plan.bandCode);
    state.ModuleType = plan.moduleType;
    state.table = std::move(plan.table);
    // The table is a new one, so an earlier check no longer speaks for it.
    state.DataChecked = false;
}
