/*
 * Stands in for the main window and does no window work: most requests append a short text to one
 * list, so a test can check both which came and in what order. Flags hold what the last minimise,
 * restore, profile or grid request left.
 */
#pragma once
// A main window stand-in for the transfer window tests: records what the
// transfer window asks of it.

#include "programmer/windows/programmer_shell.h"
#include "programmer/station/station_profile.h"

#include <QString>
#include <QStringList>

class TransferShellDouble : public ProgrammerShell {
public:
    void minimiseMain() override { calls << QStringLiteral("minimise"), minimised = true; }
    void restoreMain() override { calls << QStringLiteral("restore"), minimised = false; }
    void takeViewIntoState() override { calls << QStringLiteral("take"); }
    void showTableFromState() override { calls << QStringLiteral("table"); }
    // Counted apart from calls, so showing the settings does not alter the recorded sequence.
    void showSettingsFromState() override { ++settingsShown; }
    void applyProfileWindowSteps(const StationProfile& profile) override {
        calls << QStringLiteral("profile ") + QString::fromLatin1(stationTypeOf(profile)->menuItem);
        // Applying a profile hides the grid here without a "grid" entry.
        gridVisible = false;
    }
    void tickModuleItem(std::uint8_t moduleType) override { calls << QStringLiteral("module %1").arg(moduleType); }
    void setGridVisible(bool visible) override {
        calls << QStringLiteral("grid %1").arg(visible);
        gridVisible = visible;
    }

    QStringList calls;
    bool minimised = false;
    bool gridVisible = false;
    int settingsShown = 0;
};
