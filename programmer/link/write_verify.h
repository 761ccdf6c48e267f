#pragma once
// The read-back after a write: what the station sends after command 30
// compared with what the write sent, field by field. A record's difference is
// named by channel and column with both values as the table shows them
// ("Канал 12, Rx, кГц: записано 150250,00, в станции 150262,50"), a general
// byte by its settings key ("Громкость: записано 8, в станции 7").

#include "programmer/station/station_image.h"

#include <QStringList>

// Every difference, in the order of a read; empty when the station holds
// what was written. `held` is the checked read-back; its serial number is the
// station's own and takes no part.
QStringList writeDifferences(const StationImage& written, const StationImage& held);
