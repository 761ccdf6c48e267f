#pragma once
// The record of a fleet's identifiers: which station (serial number as read)
// got which "Id_номер", when, on which port, from which plan. A CSV file in
// UTF-8, one station a line under a header line, appended to by every run, so
// that batches programmed on different days keep distinct identifiers.

#include "common/result.h"

#include <QString>
#include <QStringList>
#include <vector>

struct FleetSerialRecord {
    QString serial;      // "170001"
    QString identifier;  // "0001"
    QString time;        // "2026-12-24 04:50:12"
    QString port;        // as given on the command line
    QString plan;        // the plan file
};

// The header line of a new file.
QString fleetSerialsHeader();

// The identifiers the file already records; none when it does not exist yet.
// A file that is not such a record is refused with the line at fault.
Result<QStringList> recordedIdentifiers(const QString& path);
// The same of the file's bytes; path names the file in a refusal.
Result<QStringList> recordedIdentifiers(const QByteArray& bytes, const QString& path);

// Adds the record at the end (the header first into a new file); the file is
// replaced whole, so a failed append leaves it as it was.
Result<> appendSerialRecord(const QString& path, const FleetSerialRecord& record);
// The file's bytes with the record added, as the append writes them (bytes:
// the file as it was, empty for a new one).
QByteArray withSerialRecord(QByteArray bytes, const FleetSerialRecord& record);

// The run's export: the same columns under the header, ";" between them and a
// UTF-8 byte order mark, as the other exports of t17k.
QByteArray serialsExport(const std::vector<FleetSerialRecord>& records);

// Whether the export can be saved at path (through a symbolic link to its
// target), asked before any station is touched; the refusal says why.
Result<> checkExportPath(const QString& path);
