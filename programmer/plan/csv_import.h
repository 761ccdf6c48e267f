#pragma once
// What a CSV import gives: the table, and a line for every row it had to
// skip or change ("строка 7: ... — строка пропущена"), in file order.

#include "programmer/plan/channel_table.h"
#include "programmer/station/station_image.h"

#include <QStringList>

struct CsvImport {
    ChannelTable table;
    QStringList notes;
    int skipped = 0;  // rows left out (the other notes are changes)
};

// "строка 7: " and the text.
inline QString rowNote(int line, const QString& text) {
    return QStringLiteral("строка %1: %2").arg(line).arg(text);
}
