#pragma once
// The plan as one undo step sees it: the table with its boxes, the settings
// lines, the station type and the module. An undo step holds the plan before
// and after a change and puts one of them back whole.

#include "programmer/plan/programmer_state.h"

struct PlanSnapshot {
    ChannelTable table;
    QStringList generalSettings;
    std::uint8_t BandCode = 0;
    std::uint8_t ModuleType = 0;
    StationProfile profile = kProfile144to174;
    // Whether the memo and the grid were shown (a station type choice hides them).
    bool workAreaShown = false;

    // The same plan: the work area's visibility is no part of it.
    bool samePlan(const PlanSnapshot& other) const;
};

PlanSnapshot takePlanSnapshot(const ProgrammerState& state, bool workAreaShown);
// Puts the plan back into the state; an earlier check no longer speaks for it.
void restorePlanSnapshot(const PlanSnapshot& snapshot, ProgrammerState& state);
