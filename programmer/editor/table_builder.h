#pragma once
// "Ok": a new channel table from a channel count, a start frequency and a
// step, with the settings template.

#include "common/result.h"
#include "programmer/plan/channel_table.h"
#include "programmer/station/station_profile.h"

#include <QString>
#include <QStringList>

struct NewChannelTable {
    ChannelTable table;    // headers and rows
    QStringList settings;  // the 26-line template
};

struct TableRefusal : Failure {
    bool errorBeep = false;  // the error beep sounds before the message
    // The count's conversion fails only after the memo and the grid have been
    // shown; the window then shows them before the message.
    bool workAreaShown = false;
};

// Clearing DataChecked stays with the caller (it happens whatever the result).
Result<NewChannelTable, TableRefusal> BuildChannelTable(const QString& countText, const QString& startText,
                                                        const QString& stepText,
                                                        const StationProfile& profile);

// One channel row with the defaults of a new table and both frequencies.
ChannelRow defaultChannelRow(int number, const QString& frequency);
