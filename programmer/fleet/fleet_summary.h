#pragma once
// The summary of a fleet run: one row a station, as a text table with
// aligned columns (port, serial number, identifier, verify, time, and what
// became of the station) that fits 80 columns: what is long (a device path,
// the backup's path, a failure in words) stands on lines of its own below
// the row, indented.

#include "programmer/fleet/fleet_write.h"

#include <QString>
#include <QStringList>
#include <vector>

struct FleetSummaryRow {
    QString port;
    QString serial;
    QString identifier;
    QString backup;
    QString verify;
    QString time;
    QString result;
};

FleetSummaryRow fleetSummaryRow(const FleetStationEnd& end, const QString& portName);

// The header line, then the lines of each row.
QStringList fleetSummaryTable(const std::vector<FleetSummaryRow>& rows, int width = 80);

// "Записано и проверено: 3 из 4"
QString fleetSummaryCount(int written, int stations);

// Said of a station whose write broke off.
inline constexpr const char* kPartialPlanText = "может хранить часть плана";
