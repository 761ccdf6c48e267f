/*
 * Prints rows of text as a table, CSV or JSON and fetches a station's records from the ledger. Row
 * 0 is the header in each format: the table takes its column count from it and JSON its keys. The
 * rows must therefore hold at least that one row for these two. Data goes to stdout and ledger
 * messages go to stderr, so the output can be piped on.
 */
#include "cli/record_rows.h"

#include "cli/output.h"
#include "programmer/plan/csv_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

void addRowFormatOptions(CommandLine& cl) {
    cl.addFlag({QStringLiteral("csv")},
               QStringLiteral("Semicolon-separated values with a byte order mark and a header line, as a\n"
                              "Russian spreadsheet opens them."));
    cl.addFlag({QStringLiteral("csv-comma")}, QStringLiteral("Comma-separated values with a header line."));
    cl.addFlag({QStringLiteral("json")}, QStringLiteral("A JSON array, one object a record, for scripts."));
}

// When several flags are given, json wins over csv-comma and that over csv; it is not an error.
RowFormat rowFormat(const CommandLine& cl) {
    if (cl.isSet(QStringLiteral("json"))) return RowFormat::Json;
    if (cl.isSet(QStringLiteral("csv-comma"))) return RowFormat::CsvComma;
    if (cl.isSet(QStringLiteral("csv"))) return RowFormat::Csv;
    return RowFormat::Table;
}

namespace {

void printTable(const RecordRows& rows) {
    std::vector<qsizetype> widths(static_cast<std::size_t>(rows.front().size()), 0);
    // The first pass finds the longest cell of each column, the header included: "ab" above
    // "abcde" gives 5. Printing has to wait for it, as the last row may be the widest.
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size() && i < static_cast<qsizetype>(widths.size()); ++i)
            widths[static_cast<std::size_t>(i)] =
                std::max(widths[static_cast<std::size_t>(i)], row[i].size());
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0) line += QStringLiteral("  ");
            line += row[i].leftJustified(widths[static_cast<std::size_t>(i)]);
        }
        // Drops the padding after the last column, which would only make lines wrap.
        printOut(line.trimmed());
    }
}

void printJson(const RecordRows& rows) {
    QJsonArray array;
    const QStringList& header = rows.front();
    // Starts at 1 because row 0 holds the keys. A header alone gives an empty array, still a valid
    // document.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        QJsonObject object;
        // value(i) gives an empty string past the end of a short row, so each object has all the
        // header's keys. Every value is a JSON string, numbers too.
        for (qsizetype i = 0; i < header.size(); ++i) object.insert(header[i], rows[r].value(i));
        array.append(object);
    }
    // The indented form brings its own line breaks and final newline, so it goes out unchanged and
    // not through printOut.
    writeOut(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
}

}  // namespace

void printRows(const RecordRows& rows, RowFormat format) {
    switch (format) {
        case RowFormat::Table:
            printTable(rows);
            return;
        case RowFormat::Csv:
            // U+FEFF becomes the bytes EF BB BF in UTF-8, by which a spreadsheet recognises the
            // encoding. The comma form goes without, since a plain CSV reader could take it for
            // part of the first column's name.
            writeOut(QChar(0xFEFF) + csvText(rows, QLatin1Char(';')));
            return;
        case RowFormat::CsvComma:
            writeOut(csvText(rows, QLatin1Char(',')));
            return;
        case RowFormat::Json:
            printJson(rows);
            return;
    }
}

// Nothing returned means the ledger could not be read and the reason is printed; the caller only
// has to choose its status.
std::optional<ledger::StationReading> readStationRecords(const QString& serialNumber) {
    ledger::LedgerSync sync(ledger::readLedgerSettings());
    auto reading = sync.readStation(serialNumber);
    if (!reading) {
        printErr(ledger::kHistoryUnavailablePrefix + reading.error());
        return std::nullopt;
    }
    // A notice is no failure: it is printed and the reading is still returned.
    if (!reading->notice.isEmpty()) printErr(ledger::kHistoryUnavailablePrefix + reading->notice);
    return std::move(*reading);
}
