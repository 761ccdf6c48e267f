#pragma once
// The channel table as a spreadsheet opens it: a header row with the grid's
// headers (trimmed), one row a channel with every cell as the grid shows it
// and the boxes as "+"/"-"; UTF-8 with a byte order mark, ";" between
// fields, CR LF. The general settings are not part of it.

#include "common/result.h"
#include "programmer/plan/csv_import.h"
#include "programmer/station/station_profile.h"

#include <QByteArray>

QByteArray planCsvBytes(const ChannelTable& table);
// The table of such a file (its header row names the 18 columns, in any
// order); rows that cannot be taken are skipped and noted. A file without
// the header row is refused. With columnRules every text must also be one
// its column accepts in that profile (validation_table.h), else its row is
// skipped and noted.
Result<CsvImport> planTableFromCsv(const QByteArray& bytes, const StationProfile* columnRules = nullptr);
