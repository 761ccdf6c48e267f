#pragma once
// What the transfer and protocol windows ask of the main window.

#include <QString>
#include <cstdint>

struct StationProfile;

class ProgrammerShell {
public:
    virtual ~ProgrammerShell() = default;
    virtual void minimiseMain() = 0;
    // Normal state again, with the work area Panel1, Memo1 and StringGrid1 shown.
    virtual void restoreMain() = 0;
    // Takes the grid's cells, boxes and the memo's lines into the state, so
    // that the state's table and settings are what the user sees.
    virtual void takeViewIntoState() = 0;
    // Shows the state's table (rebuilding the check boxes for its row count)
    // and settings lines in the grid and the memo.
    virtual void showTableFromState() = 0;
    virtual void showSettingsFromState() = 0;
    // Window steps of ApplyProfile for a profile already stored into the state.
    virtual void applyProfileWindowSteps(const StationProfile& profile) = 0;
    // Ticks the module menu item of a ModuleType value; others mark nothing.
    virtual void tickModuleItem(std::uint8_t moduleType) = 0;
    virtual void setGridVisible(bool visible) = 0;
    // While the station is being written or read the plan must stay as it is:
    // the main window takes no input (its menu and work area are disabled).
    virtual void setPlanInputEnabled(bool /*enabled*/) {}
    // Before a read replaces the plan: false when the user keeps the plan
    // with its changes (the question's "Отмена").
    virtual bool mayReplacePlan() { return true; }
    // A completed read has replaced the plan shown: one undo step, and the
    // plan counts as saved.
    virtual void planReadFromStation() {}
    // The name of the plan file shown; empty for a plan not from a file.
    virtual QString planFileName() const { return {}; }
};
