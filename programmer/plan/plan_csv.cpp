/*
 * Writes the channel table as CSV bytes and reads such a file back. Both directions share
 * csvHeaders and the box test, so a written file is matched by the same names when it returns.
 * Reading finds the header row, maps each grid column to its place in the file, then builds the
 * rows one by one, restoring cell forms that a spreadsheet may have changed. Trouble with the file
 * or its headers fails the whole import, while a faulty row is only noted and counted.
 */
#include "programmer/plan/plan_csv.h"

#include "common/number_text.h"
#include "programmer/plan/csv_text.h"
#include "programmer/plan/validation_table.h"
#include "programmer/station/code_tables.h"

#include <QRegularExpression>
#include <array>
#include <cmath>

namespace {

// The cells use a decimal comma, as in "12,5", so a comma could not part the fields without
// quoting.
constexpr QChar kSeparator = QLatin1Char(';');

bool isBox(int c) {
    return c == col(Column::Scan) || c == col(Column::IdTone) || c == col(Column::Active);
}
// Any column other than Scan and IdTone falls through to active, so callers test isBox first.
bool& boxOf(ChannelRow& row, int c) {
    return c == col(Column::Scan) ? row.scan : c == col(Column::IdTone) ? row.idTone : row.active;
}
bool boxOf(const ChannelRow& row, int c) {
    return c == col(Column::Scan) ? row.scan : c == col(Column::IdTone) ? row.idTone : row.active;
}

// The trimmed headers; "кГЦ" of a loaded plan matches "кГц".
std::array<QString, kColumnCount> csvHeaders() {
    auto headers = standardHeaders();
    for (QString& h : headers) h = h.trimmed();
    return headers;
}

// A spreadsheet that took a cell for a number writes it back as one, maybe
// with a point: "67" for "67,0", "23" for "023", "12.5" for "12,5",
// "146950.5" for "146950,50". Such a cell gets the grid's form again (a
// "12.5" left as it is would read as 25 kHz).
QString tableText(int c, const QString& text) {
    // Takes its argument by value, so the caller's text stays as it was.
    const auto comma = [](QString t) { return t.replace(QLatin1Char('.'), QLatin1Char(',')); };
    // Only text with a point that reads as a number once the point is a comma is rewritten;
    // "abc.d" stays as typed.
    if (c == col(Column::Rx) || c == col(Column::Tx))
        return text.contains(QLatin1Char('.')) && parseDecimal(comma(text)) ? comma(text) : text;
    if (c == col(Column::Spacing)) {
        const auto khz = parseDecimal(comma(text));
        // Exact comparison works because 12.5 and 25 have exact binary forms. Other spacings are
        // passed on for the column check to judge.
        if (khz && *khz == 12.5) return QStringLiteral("12,5");
        if (khz && *khz == 25) return QStringLiteral("25");
        return text;
    }
    const bool ctcss = c == col(Column::CtcRx) || c == col(Column::CtcTx);
    const bool dcs = c == col(Column::DcsRx) || c == col(Column::DcsTx);
    // A text already in the table is kept. Otherwise the first entry less than 0.05 away is used,
    // and with none that near the text goes on unchanged.
    if (ctcss && !CtcssTable().contains(text)) {
        const auto hz = parseDecimal(QString(text).replace(QLatin1Char('.'), QLatin1Char(',')));
        if (!hz) return text;
        for (const QString& entry : CtcssTable())
            if (const auto e = parseDecimal(entry); e && std::abs(*e - *hz) < 0.05) return entry;
    }
    // Leading zeros are restored only for one or two digits, and only if the padded code is in the
    // table.
    if (dcs && !DcsTable().contains(text)) {
        const QString t = text.trimmed();
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
        if (digits.match(t).hasMatch() && DcsTable().contains(t.rightJustified(3, QLatin1Char('0'))))
            return t.rightJustified(3, QLatin1Char('0'));
    }
    return text;
}

}  // namespace

QByteArray planCsvBytes(const ChannelTable& table) {
    CsvRecords records;
    const auto headers = csvHeaders();
    records.push_back(QStringList(headers.begin(), headers.end()));
    for (const ChannelRow& row : table.rows) {
        QStringList fields;
        // Box marks are written bare, while other cells pass through spreadsheetSafe, whose mark
        // planTableFromCsv takes off again with withoutSpreadsheetMark.
        for (int c = 0; c < kColumnCount; ++c)
            fields << (isBox(c) ? (boxOf(row, c) ? QStringLiteral("+") : QStringLiteral("-"))
                                : spreadsheetSafe(row.cells[c]));
        records.push_back(fields);
    }
    return QByteArray("\xEF\xBB\xBF") + csvText(records, kSeparator).toUtf8();
}

Result<CsvImport> planTableFromCsv(const QByteArray& bytes, const StationProfile* columnRules) {
    auto parsed = parseCsv(csvFileText(bytes), kSeparator);
    if (!parsed) return Failure{parsed.error()};
    const CsvRecords& records = parsed.value();
    std::size_t first = 0;
    while (first < records.size() && isBlankRecord(records[first])) ++first;
    const QString notTable = QStringLiteral(
        "В файле нет строки заголовков таблицы каналов (\"№ кан.;Rx, кГц;Tx, кГц;...\" через точку с "
        "запятой)");
    if (first == records.size()) return Failure{notTable};

    // Where each column stands in the file.
    const QStringList& header = records[first];
    const auto headers = csvHeaders();
    std::array<int, kColumnCount> at{};
    QStringList missing;
    for (int c = 0; c < kColumnCount; ++c) {
        at[c] = -1;
        // The first field that matches wins, so a repeated header has no effect, and extra columns
        // are simply never looked up.
        for (qsizetype i = 0; i < header.size(); ++i)
            if (header[i].trimmed().compare(headers[c], Qt::CaseInsensitive) == 0) {
                at[c] = static_cast<int>(i);
                break;
            }
        if (at[c] < 0) missing << QLatin1Char('"') + headers[c] + QLatin1Char('"');
    }
    // No known header at all means this is some other file; if some were found, the message names
    // those that are missing. Past these two checks every at[c] is a valid index into the header.
    if (missing.size() == kColumnCount) return Failure{notTable};
    if (!missing.isEmpty())
        return Failure{
            QStringLiteral("В строке заголовков нет столбцов %1").arg(missing.join(QStringLiteral(", ")))};

    CsvImport result;
    result.table.headers = standardHeaders();
    for (std::size_t r = first + 1; r < records.size(); ++r) {
        const QStringList& fields = records[r];
        // Counts records from 1, the header and blank ones included: with the header first, the
        // first channel is 2.
        const int line = static_cast<int>(r) + 1;
        if (isBlankRecord(fields)) continue;
        // The loop goes on past the limit so that each surplus row gets its own note and is
        // counted as skipped.
        if (static_cast<int>(result.table.rows.size()) == kMaxChannels) {
            result.notes << rowNote(line,
                                    QStringLiteral("больше %1 каналов — строка пропущена").arg(kMaxChannels));
            ++result.skipped;
            continue;
        }
        ChannelRow row;
        QString fault;
        // Stops at the first fault, so a row yields one note even if several cells are wrong.
        for (int c = 0; c < kColumnCount && fault.isEmpty(); ++c) {
            // A row may be shorter than the header; without this test the lookup below would run
            // past its end.
            if (at[c] >= fields.size()) {
                fault = QStringLiteral("нет столбца \"%1\"").arg(headers[c]);
                break;
            }
            const QString text = withoutSpreadsheetMark(fields[at[c]]);
            if (!isBox(c)) {
                // The cell is restored before the rules see it, so "12.5" is checked as "12,5";
                // the message still quotes the text from the file.
                row.cells[c] = tableText(c, text);
                if (columnRules)
                    if (auto accepted = checkColumnText(static_cast<Column>(c), row.cells[c], *columnRules);
                        !accepted)
                        fault = QStringLiteral("в столбце \"%1\" \"%2\" %3")
                                    .arg(headers[c], text, accepted.error());
                continue;
            }
            const QString mark = text.trimmed();
            if (mark == QLatin1String("+") || mark == QLatin1String("-"))
                boxOf(row, c) = mark == QLatin1String("+");
            else
                fault = QStringLiteral("в столбце \"%1\" \"%2\" вместо + или -").arg(headers[c], text);
        }
        if (!fault.isEmpty()) {
            result.notes << rowNote(line, fault + QStringLiteral(" — строка пропущена"));
            ++result.skipped;
            continue;
        }
        // Only a row without faults gets here. A file with a header and no usable rows still
        // succeeds, with an empty table.
        result.table.rows.push_back(row);
    }
    return result;
}
