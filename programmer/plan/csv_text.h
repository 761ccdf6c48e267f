#pragma once
// CSV text as spreadsheets and CHIRP write it: fields quoted with '"' when
// they hold the separator, a quote or a line end, quotes doubled inside,
// records ending in CR LF (a bare LF is read too).

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

using CsvRecords = std::vector<QStringList>;

// A channel table in CSV is a few kilobytes (99 channels, a header row); a file
// far beyond is refused before it is read or parsed whole.
inline constexpr qint64 kMaxCsvFileBytes = 8 * 1024 * 1024;
inline constexpr int kMaxCsvRecords = 10000 + 1;  // the rows and a header

// The bytes of a CSV file (a FIFO too), or why it is not read: it cannot be
// opened, or it is longer than kMaxCsvFileBytes.
Result<QByteArray> readCsvFile(const QString& path);

// The records as text, every one ending in CR LF.
QString csvText(const CsvRecords& records, QChar separator);
// The records of a text; a quote left open, or more than kMaxCsvRecords
// records, is refused.
Result<CsvRecords> parseCsv(const QString& text, QChar separator);

// A file's bytes as text: UTF-8 (a byte order mark dropped) when they are
// valid UTF-8, else Windows-1251, the encoding of a Russian Excel's "CSV".
QString csvFileText(const QByteArray& bytes);

// A record with nothing but empty fields (a spreadsheet's blank line).
bool isBlankRecord(const QStringList& record);

// A spreadsheet takes a cell beginning with "=", "@", or "+"/"-" followed by
// something that is not a number as a formula. Such a text is written with a
// leading "'" (as is a text that already begins with "'" before such a
// text), and an import takes that one mark off again.
QString spreadsheetSafe(const QString& text);
QString withoutSpreadsheetMark(const QString& text);
