#pragma once
// Records as t17k prints them: a table with a header line for people, CSV
// for a spreadsheet (";" with a byte order mark, as a Russian Excel opens it,
// or "," with --csv-comma), JSON for scripts (one object a row, keyed by the
// header).

#include "cli/command_line.h"
#include "ledger/ledger_sync.h"

#include <QStringList>
#include <vector>

using RecordRows = std::vector<QStringList>;  // the header first

enum class RowFormat { Table, Csv, CsvComma, Json };

// Adds --csv, --csv-comma and --json.
void addRowFormatOptions(CommandLine& cl);
RowFormat rowFormat(const CommandLine& cl);
void printRows(const RecordRows& rows, RowFormat format);

// The station's records as t17k reads them: the ledger's notice (a server
// away) on stderr; nothing, with the reason on stderr, when the ledger cannot
// be read (status 1).
std::optional<ledger::StationReading> readStationRecords(const QString& serialNumber);
