/*
 * Turns fleet records into CSV text and reads their identifiers back. On reading, recordLines
 * finds where each record ends and fields then splits it, undoing the quotes that field put in. An
 * append builds the whole new content in memory and hands it to saveFileAtomically. The export is
 * made from records in hand instead of the file, and checkExportPath examines its target without
 * writing to it.
 */
#include "programmer/fleet/fleet_serials.h"

#include "common/atomic_file.h"

#include <unistd.h>
#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace {

// The fewest fields a record may have; a line with more is still accepted.
constexpr int kFieldCount = 5;

// Quotes only what would upset the line: with a comma as separator, a,b becomes "a,b" and a"b
// becomes "a""b". With a semicolon, a,b stays bare.
QString field(const QString& text, QChar separator = QLatin1Char(',')) {
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// One line's fields; quoted fields may hold commas and doubled quotes.
QStringList fields(const QString& line) {
    QStringList out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // A doubled quote must be tested before a single one, which would close the field.
            // "a""b" gives a"b, the extra step skipping the second quote of the pair.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                current += c;
                ++i;
            } else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char(',')) {
            out << current;
            current.clear();
        } else
            current += c;
    }
    // The last field has no comma after it, so it is added here; an empty line gives one empty
    // field.
    out << current;
    return out;
}

Result<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("Не удалось прочитать список серийных номеров %1: %2")
                           .arg(path, file.errorString())};
    return file.readAll();
}

}  // namespace

QString fleetSerialsHeader() {
    return QStringLiteral("Серийный номер,Id_номер,Время,Порт,План");
}

Result<QStringList> recordedIdentifiers(const QString& path) {
    if (!QFileInfo::exists(path)) return QStringList{};
    auto bytes = readWhole(path);
    if (!bytes) return Failure{bytes.error()};
    return recordedIdentifiers(*bytes, path);
}

namespace {

// The file's records and the line each starts on. A quoted field may hold a
// line break (a plan's or a port's path can), so a record ends only at a line
// break outside quotes.
struct RecordLine {
    QString text;
    int line = 0;
    bool openQuote = false;  // the file ended inside its quotes
};

std::vector<RecordLine> recordLines(const QString& text) {
    std::vector<RecordLine> records;
    RecordLine current{{}, 1};
    int line = 1;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) quoted = !quoted;  // a doubled quote toggles twice
        if (c == QLatin1Char('\n')) {
            ++line;
            if (!quoted) {
                // Drops the carriage return of a CRLF ending, which would otherwise make the
                // header differ and cling to the last field.
                if (current.text.endsWith(QLatin1Char('\r'))) current.text.chop(1);
                records.push_back(std::move(current));
                current = {{}, line};
                continue;
            }
        }
        current.text += c;
    }
    // What follows the last break is a record too; in a file that ends with a break it is empty,
    // and the reader passes over it.
    if (current.text.endsWith(QLatin1Char('\r'))) current.text.chop(1);
    current.openQuote = quoted;
    records.push_back(std::move(current));
    return records;
}

}  // namespace

Result<QStringList> recordedIdentifiers(const QByteArray& bytes, const QString& path) {
    QStringList identifiers;
    for (const RecordLine& record : recordLines(QString::fromUtf8(bytes))) {
        const QString& line = record.text;
        // The header is optional: a first line that differs from it is read as a record.
        if (line.trimmed().isEmpty() || (record.line == 1 && line == fleetSerialsHeader())) continue;
        const QStringList f = fields(line);
        // An open quote would take every record appended after it.
        if (f.size() < kFieldCount || record.openQuote)
            return Failure{
                QStringLiteral(
                    "Файл %1 — не список серийных номеров (строка %2: \"%3\"); укажите другой файл.")
                    .arg(path, QString::number(record.line), line)};
        identifiers << f[1];
    }
    return identifiers;
}

Result<> appendSerialRecord(const QString& path, const FleetSerialRecord& record) {
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        auto old = readWhole(path);
        // Going on without the old bytes would replace the file with a header and one record,
        // losing the numbers already recorded.
        if (!old) return Failure{old.error()};
        bytes = *old;
    }
    return saveFileAtomically(path, withSerialRecord(bytes, record));
}

QByteArray withSerialRecord(QByteArray bytes, const FleetSerialRecord& record) {
    // A last line without its break gets one first, or the new record would run on from it.
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += '\n';
    if (bytes.isEmpty()) bytes = fleetSerialsHeader().toUtf8() + '\n';
    const QStringList line{field(record.serial), field(record.identifier), field(record.time),
                           field(record.port), field(record.plan)};
    bytes += line.join(QLatin1Char(',')).toUtf8() + '\n';
    return bytes;
}

QByteArray serialsExport(const std::vector<FleetSerialRecord>& records) {
    const QChar semicolon(QLatin1Char(';'));
    // Replacing every comma works because no column name contains one.
    QString text = QString(fleetSerialsHeader()).replace(QLatin1Char(','), semicolon) + QLatin1Char('\n');
    for (const FleetSerialRecord& r : records)
        text += QStringList{field(r.serial, semicolon), field(r.identifier, semicolon),
                            field(r.time, semicolon), field(r.port, semicolon), field(r.plan, semicolon)}
                    .join(semicolon) +
                QLatin1Char('\n');
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

Result<> checkExportPath(const QString& path) {
    const QFileInfo given(path);
    const QFileInfo target(given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath());
    const auto refused = [&](const QString& why) {
        return Failure{QStringLiteral("Список серийных номеров %1 не сохранить: %2; станции не тронуты.")
                           .arg(path, why)};
    };
    // Something that exists but is not a regular file is refused, except under /dev/, where a
    // device such as /dev/null passes this test and goes on to the folder's.
    if (target.exists() && !target.isFile() && !target.filePath().startsWith(QLatin1String("/dev/")))
        return refused(QStringLiteral("это не файл"));
    if (target.isFile() && !target.isWritable())
        return refused(QString::fromUtf8(kWriteProtectedText) + target.filePath());
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) return refused(QStringLiteral("папки %1 нет").arg(folder));
    // Creating or replacing a file needs write and search permission on its folder, whatever the
    // file's own permissions are. errno must be read before another call can change it.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return refused(fileErrorReason(errno));
    return {};
}
