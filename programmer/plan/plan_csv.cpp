#include "programmer/plan/plan_csv.h"

#include "programmer/plan/csv_text.h"

#include <array>

namespace {

constexpr QChar kSeparator = QLatin1Char(';');

bool isBox(int c) {
    return c == col(Column::Scan) || c == col(Column::IdTone) || c == col(Column::Active);
}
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

}  // namespace

QByteArray planCsvBytes(const ChannelTable& table) {
    CsvRecords records;
    const auto headers = csvHeaders();
    records.push_back(QStringList(headers.begin(), headers.end()));
    for (const ChannelRow& row : table.rows) {
        QStringList fields;
        for (int c = 0; c < kColumnCount; ++c)
            fields << (isBox(c) ? (boxOf(row, c) ? QStringLiteral("+") : QStringLiteral("-")) : row.cells[c]);
        records.push_back(fields);
    }
    return QByteArray("\xEF\xBB\xBF") + csvText(records, kSeparator).toUtf8();
}

Result<CsvImport> planTableFromCsv(const QByteArray& bytes) {
    auto parsed = parseCsv(csvFileText(bytes), kSeparator);
    if (!parsed) return Failure{parsed.error()};
    const CsvRecords& records = parsed.value();
    std::size_t first = 0;
    while (first < records.size() && isBlankRecord(records[first])) ++first;
    const QString notTable =
        QStringLiteral("В файле нет строки заголовков таблицы каналов (\"№ кан.;Rx, кГц;Tx, кГц;...\" через точку с запятой)");
    if (first == records.size()) return Failure{notTable};

    // Where each column stands in the file.
    const QStringList& header = records[first];
    const auto headers = csvHeaders();
    std::array<int, kColumnCount> at{};
    QStringList missing;
    for (int c = 0; c < kColumnCount; ++c) {
        at[c] = -1;
        for (qsizetype i = 0; i < header.size(); ++i)
            if (header[i].trimmed().compare(headers[c], Qt::CaseInsensitive) == 0) {
                at[c] = static_cast<int>(i);
                break;
            }
        if (at[c] < 0) missing << QLatin1Char('"') + headers[c] + QLatin1Char('"');
    }
    if (missing.size() == kColumnCount) return Failure{notTable};
    if (!missing.isEmpty())
        return Failure{QStringLiteral("В строке заголовков нет столбцов %1").arg(missing.join(QStringLiteral(", ")))};

    CsvImport result;
    result.table.headers = standardHeaders();
    for (std::size_t r = first + 1; r < records.size(); ++r) {
        const QStringList& fields = records[r];
        const int line = static_cast<int>(r) + 1;
        if (isBlankRecord(fields)) continue;
        if (static_cast<int>(result.table.rows.size()) == kMaxChannels) {
            result.notes << rowNote(line, QStringLiteral("больше %1 каналов — строка пропущена").arg(kMaxChannels));
            ++result.skipped;
            continue;
        }
        ChannelRow row;
        QString fault;
        for (int c = 0; c < kColumnCount && fault.isEmpty(); ++c) {
            if (at[c] >= fields.size()) {
                fault = QStringLiteral("нет столбца \"%1\"").arg(headers[c]);
                break;
            }
            const QString text = fields[at[c]];
            if (!isBox(c)) {
                row.cells[c] = text;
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
        result.table.rows.push_back(row);
    }
    return result;
}
