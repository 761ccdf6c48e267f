/*
 * Converts between CSV records and text, and from raw file bytes to that text. On import, the
 * bytes from readCsvFile go through csvFileText to become the string parseCsv splits into records;
 * csvText goes the other way. Neither csvText nor parseCsv touches the spreadsheet mark, so
 * callers apply spreadsheetSafe and withoutSpreadsheetMark field by field. No state is kept
 * between calls.
 */
#include "programmer/plan/csv_text.h"

#include "common/cp1251.h"

#include <QRegularExpression>
#include <QFile>
#include <QStringDecoder>

namespace {

QString quoted(const QString& field, QChar separator) {
    // Line ends need quotes because parseCsv drops a CR before LF, and ends the record at LF,
    // outside them. a"b becomes "a""b".
    const bool needs = field.contains(separator) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
    if (!needs) return field;
    QString text = field;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

QString csvText(const CsvRecords& records, QChar separator) {
    QString text;
    for (const QStringList& record : records) {
        for (qsizetype i = 0; i < record.size(); ++i) {
            if (i > 0) text += separator;
            text += quoted(record[i], separator);
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

// One pass over the characters, with inQuotes choosing the rules. Quotes may open or close in
// mid-field: with a comma as separator, ab"c,d"e is the single field abc,de.
Result<CsvRecords> parseCsv(const QString& text, QChar separator) {
    CsvRecords records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    // Tells a last record without a line end from the nothing after a final LF. A closing ""
    // leaves field empty yet still counts as a record.
    bool anything = false;  // the current record has begun
    int line = 1;
    int quoteLine = 0;
    const auto endField = [&] {
        record << field;
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        records.push_back(record);
        record.clear();
        anything = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // A doubled quote is one literal quote, and the extra step of i keeps the second
                // from closing the field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                // Line ends inside quotes count too, so quoteLine is a line of the file, not a
                // record number.
                if (c == QLatin1Char('\n')) ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = true;
            quoteLine = line;
            anything = true;
        } else if (c == separator) {
            endField();
            // The LF that follows ends the record; a CR without one falls through and stays in the
            // field.
            anything = true;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            continue;
        } else if (c == QLatin1Char('\n')) {
            // An empty line becomes a record with one empty field, so it still holds its place
            // among the records.
            ++line;
            endRecord();
            // Checked at each record to stop early on a huge text; 10001 records pass, the next is
            // refused.
            if (records.size() > static_cast<std::size_t>(kMaxCsvRecords))
                return Failure{
                    QStringLiteral(
                        "в файле больше %1 строк, таблица каналов столько не занимает; файл не прочитан")
                        .arg(kMaxCsvRecords - 1)};
        } else {
            field += c;
            anything = true;
        }
    }
    if (inQuotes)
        return Failure{
            QStringLiteral("Кавычка, открытая в строке %1, не закрыта до конца файла").arg(quoteLine)};
    if (anything || !field.isEmpty()) endRecord();
    // The last record may have been added after the loop, past the check there.
    if (records.size() > static_cast<std::size_t>(kMaxCsvRecords))
        return Failure{
            QStringLiteral("в файле больше %1 строк, таблица каналов столько не занимает; файл не прочитан")
                .arg(kMaxCsvRecords - 1)};
    return records;
}

Result<QByteArray> readCsvFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("Не удается открыть файл \"%1\": %2").arg(path, file.errorString())};
    // Asking for one byte over the limit shows an overlong file without relying on its size, which
    // a FIFO does not report.
    const QByteArray bytes = file.read(kMaxCsvFileBytes + 1);
    if (bytes.size() > kMaxCsvFileBytes)
        return Failure{
            QStringLiteral("Файл \"%1\" не прочитан: он длиннее %2 МБ, а таблица каналов в CSV занимает "
                           "несколько килобайт")
                .arg(path, QString::number(kMaxCsvFileBytes / (1024 * 1024)))};
    return bytes;
}

QString csvFileText(const QByteArray& bytes) {
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing into a QString runs the decoding, which must happen before hasError is asked.
    const QString text = utf8.decode(bom ? bytes.mid(3) : bytes);
    if (!utf8.hasError()) return text;
    return decodeCp1251(bytes);
}

bool isBlankRecord(const QStringList& record) {
    for (const QString& field : record)
        if (!field.trimmed().isEmpty()) return false;
    return true;
}

namespace {

bool formulaLike(const QString& text) {
    if (text.startsWith(QLatin1Char('=')) || text.startsWith(QLatin1Char('@'))) return true;
    if (!text.startsWith(QLatin1Char('+')) && !text.startsWith(QLatin1Char('-'))) return false;
    // +5, -0,6 and -.5 are numbers; -5+3 is not. A lone sign is excluded by the size check below.
    static const QRegularExpression signedNumber(QStringLiteral("^[+-]([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    return text.size() > 1 && !signedNumber.match(text).hasMatch();
}

// "'" repeated before a formula-like text: the marks an export adds one to.
bool needsMark(const QString& text) {
    // Looking past all leading marks keeps the round trip exact: '=A1 is written as ''=A1 and read
    // back as '=A1.
    qsizetype start = 0;
    while (start < text.size() && text[start] == QLatin1Char('\'')) ++start;
    return formulaLike(text.mid(start));
}

}  // namespace

QString spreadsheetSafe(const QString& text) {
    return needsMark(text) ? QLatin1Char('\'') + text : text;
}

// An apostrophe before ordinary text, as in 'abc, belongs to the text and stays.
QString withoutSpreadsheetMark(const QString& text) {
    return text.startsWith(QLatin1Char('\'')) && needsMark(text) ? text.mid(1) : text;
}
