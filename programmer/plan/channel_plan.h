#pragma once
// The channel plan as the programs exchange it: the table as the grid shows
// it (texts and box states), the settings text, the station type and the
// module. Plan files, CSV files and differences work on it; the program state
// holds its parts under their own names. Its typed values are the station's
// (programmer/station/station_codec.h): the data check turns the texts into
// them, plan/station_texts.h turns them back into texts.

#include "programmer/plan/channel_table.h"

#include <QStringList>
#include <cstdint>

struct ChannelPlan {
    QStringList settingsLines;    // the "[Общие установки]" text, 27 lines
    std::uint8_t bandCode = 0;    // "Тип"
    std::uint8_t moduleType = 0;  // "ТипВУ"
    ChannelTable table;
};

struct ProgrammerState;
// The plan on the screen now.
ChannelPlan planOfState(const ProgrammerState& state);
// The state side of "Чтение файла": settings lines, BandCode and the profile
// it selects, ModuleType, the table; DataChecked clear. The window adds its
// own steps (menu marks, check boxes, showing the work area).
void applyChannelPlan(ChannelPlan plan, ProgrammerState& state);
