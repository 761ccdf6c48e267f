#include "programmer/fleet/fleet_serials.h"

#include "common/atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kFieldCount = 5;

QString field(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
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
    QStringList identifiers;
    const QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty() || (i == 0 && line == fleetSerialsHeader())) continue;
        const QStringList f = fields(line);
        if (f.size() < kFieldCount)
            return Failure{
                QStringLiteral(
                    "Файл %1 — не список серийных номеров (строка %2: \"%3\"); укажите другой файл.")
                    .arg(path)
                    .arg(i + 1)
                    .arg(line)};
        identifiers << f[1];
    }
    return identifiers;
}

Result<> appendSerialRecord(const QString& path, const FleetSerialRecord& record) {
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        auto old = readWhole(path);
        if (!old) return Failure{old.error()};
        bytes = *old;
        if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += '\n';
    }
    if (bytes.isEmpty()) bytes = fleetSerialsHeader().toUtf8() + '\n';
    const QStringList line{field(record.serial), field(record.identifier), field(record.time),
                           field(record.port), field(record.plan)};
    bytes += line.join(QLatin1Char(',')).toUtf8() + '\n';
    return saveFileAtomically(path, bytes);
}
