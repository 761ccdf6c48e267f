/*
 * Copies the plan out of the program state, compares two such copies and puts one back. The
 * station image is not part of a snapshot, so restoring leaves it as it was and only withdraws the
 * checked flag.
 */
#include "programmer/editor/undo_plan_snapshot.h"

namespace {

// Compares field by field: a field added to the row must be added here too, or samePlan will miss
// changes to it.
bool sameRow(const ChannelRow& a, const ChannelRow& b) {
    return a.cells == b.cells && a.scan == b.scan && a.idTone == b.idTone && a.active == b.active;
}

bool sameProfile(const StationProfile& a, const StationProfile& b) {
    return a.lowerLimit == b.lowerLimit && a.upperLimit == b.upperLimit &&
           a.dividerFactor == b.dividerFactor && a.ifOffset == b.ifOffset;
}

}  // namespace

bool PlanSnapshot::samePlan(const PlanSnapshot& other) const {
    // std::equal gets both ends, so tables of different length compare unequal instead of being
    // read past the end.
    return table.headers == other.table.headers &&
           std::equal(table.rows.begin(), table.rows.end(), other.table.rows.begin(), other.table.rows.end(),
                      sameRow) &&
           generalSettings == other.generalSettings && BandCode == other.BandCode &&
           ModuleType == other.ModuleType && sameProfile(profile, other.profile);
}

PlanSnapshot takePlanSnapshot(const ProgrammerState& state, bool workAreaShown) {
    // The values are matched by position and must follow the order of the members in PlanSnapshot.
    return PlanSnapshot{state.table,      state.generalSettings, state.BandCode,
                        state.ModuleType, state.profile,         workAreaShown};
}

void restorePlanSnapshot(const PlanSnapshot& snapshot, ProgrammerState& state) {
    state.table = snapshot.table;
    state.generalSettings = snapshot.generalSettings;
    state.BandCode = snapshot.BandCode;
    state.ModuleType = snapshot.ModuleType;
    state.profile = snapshot.profile;
    state.DataChecked = false;
}
