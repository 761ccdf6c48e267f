#pragma once
// The program-wide state of the channel programmer, owned by the main window
// and handed by reference to the other windows.

#include "programmer/plan/channel_table.h"
#include "programmer/station/station_image.h"
#include "programmer/station/station_profile.h"

#include <QStringList>
#include <cstdint>

struct ProgrammerState {
    bool DataChecked = false;
    std::uint8_t PortNumber = 0;
    std::uint8_t BandCode = 0;
    std::uint8_t ModuleType = 0;
    StationProfile profile = kProfile144to174;  // the station type in force
    StationImage image;
    std::uint8_t SettingsDigitCount = 0;
    ChannelTable table;           // what the grid shows
    QStringList generalSettings;  // the lines of Memo1
};

// The state steps of ApplyProfile: limits, P, IF offset and BandCode. The
// window adds its own steps (caption, hiding the work area, check marks, Edit2).
void ApplyProfileState(ProgrammerState& state, const StationProfile& profile);

// Stores code into BandCode, then applies the profile the code maps to and
// returns it, so that the window can run its steps too; returns nullptr for
// a code that maps to none.
const StationProfile* SelectProfileByBandCode(ProgrammerState& state, std::uint8_t code);
