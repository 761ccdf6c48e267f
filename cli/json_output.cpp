/*
 * Makes the JSON that commands print with --json. A command builds an object, using textOrNull for
 * texts that may be absent and planJson for a whole plan, and printJson sends it to printOut as
 * indented text. No state is kept between calls.
 */
#include "cli/json_output.h"

#include "cli/command_line.h"
#include "cli/output.h"

#include <QJsonArray>
#include <QJsonDocument>

void addJsonOption(CommandLine& cl) {
    cl.addFlag({QStringLiteral("json")},
               QStringLiteral("Print the result as one JSON document (shapes in t17k(1))."));
}

void printJson(const QJsonObject& document) {
    // toJson ends indented text with a newline; trimmed takes it off.
    const QString json = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed();
    // The writer escapes C0 controls; DEL and C1 it leaves, and those only
    // stand inside strings: escaped the JSON way, nothing is left for the
    // printer's own escapes to change.
    QString text;
    text.reserve(json.size());
    for (const QChar c : json) {
        const char16_t u = c.unicode();
        if (u == 0x7f || (u >= 0x80 && u <= 0x9f))
            text += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    printOut(text);
}

QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonObject planJson(const ProgrammerState& state) {
    QJsonObject settings;
    for (const QString& line : state.generalSettings) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips a line without "=" and one with nothing before it.
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        // The first line of a repeated key wins. Only the first "=" divides, so "A=1=2" gives key
        // "A" and value "1=2".
        if (!settings.contains(key)) settings.insert(key, line.mid(eq + 1).trimmed());
    }
    const auto headers = standardHeaders();
    QJsonArray channels;
    for (const ChannelRow& row : state.table.rows) {
        QJsonObject channel;
        for (int c = 0; c < kColumnCount; ++c) {
            const QString name = headers[static_cast<std::size_t>(c)].trimmed();
            // Scan, IdTone and Active have fields of their own in the row; the other columns are
            // read from cells.
            if (c == col(Column::Scan))
                channel.insert(name, row.scan);
            else if (c == col(Column::IdTone))
                channel.insert(name, row.idTone);
            else if (c == col(Column::Active))
                channel.insert(name, row.active);
            else
                channel.insert(name, row.cells[static_cast<std::size_t>(c)]);
        }
        channels.append(channel);
    }
    return QJsonObject{{QStringLiteral("type"), state.BandCode},
                       {QStringLiteral("module"), state.ModuleType},
                       {QStringLiteral("settings"), settings},
                       {QStringLiteral("channels"), channels}};
}
