#pragma once
// The program-wide state of the channel programmer, owned by the main window
// and handed by reference to the other windows.

#include "programmer/editor/channel_table.h"
#include "programmer/station/station_image.h"
#include "programmer/station/station_profile.h"

#include <QStringList>
#include <cstdint>

struct ProgrammerState {
    bool DataChecked = false;
    std::uint8_t PortNumber = 0;
    std::uint8_t BandCode = 0;
    std::uint8_t ModuleType = 0;
    CurrentProfile profile;
    StationImage image;
    std::uint8_t SettingsDigitCount = 0;
    ChannelTable table;            // what the grid shows
    QStringList generalSettings;  // the lines of Memo1
};
