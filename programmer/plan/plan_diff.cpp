#include "programmer/plan/plan_diff.h"

#include <QHash>
#include <vector>

namespace {

const QString kArrow = QStringLiteral(" → ");

QString shown(const QString& text) {
    return text.isEmpty() ? QStringLiteral("(пусто)") : text;
}

QString cellText(const ChannelRow& row, int c) {
    const auto box = [](bool on) { return on ? QStringLiteral("+") : QStringLiteral("-"); };
    if (c == col(Column::Scan)) return box(row.scan);
    if (c == col(Column::IdTone)) return box(row.idTone);
    if (c == col(Column::Active)) return box(row.active);
    return row.cells[c];
}

// "key=value" lines as key -> value in their order; a repeated key keeps
// its first value, as the INI reader does.
struct Settings {
    QStringList keys;
    QHash<QString, QString> values;
    explicit Settings(const QStringList& lines) {
        for (const QString& line : lines) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            const QString key = line.left(eq).trimmed();
            if (values.contains(key.toLower())) continue;
            keys << key;
            values.insert(key.toLower(), line.mid(eq + 1).trimmed());
        }
    }
};

}  // namespace

QStringList planDifferences(const ChannelPlan& first, const ChannelPlan& second, const QString& inFirst,
                            const QString& inSecond) {
    QStringList out;
    if (first.bandCode != second.bandCode)
        out << QStringLiteral("Тип: %1").arg(first.bandCode) + kArrow + QString::number(second.bandCode);
    if (first.moduleType != second.moduleType)
        out << QStringLiteral("ТипВУ: %1").arg(first.moduleType) + kArrow +
                   QString::number(second.moduleType);

    const Settings a(first.settingsLines), b(second.settingsLines);
    const QString section = QStringLiteral("Общие установки, ");
    for (const QString& key : a.keys) {
        const QString va = a.values.value(key.toLower());
        if (!b.values.contains(key.toLower()))
            out << section + key + QStringLiteral(": только ") + inFirst + QStringLiteral(" (") + va +
                       QLatin1Char(')');
        else if (const QString vb = b.values.value(key.toLower()); va != vb)
            out << section + key + QStringLiteral(": ") + shown(va) + kArrow + shown(vb);
    }
    for (const QString& key : b.keys)
        if (!a.values.contains(key.toLower()))
            out << section + key + QStringLiteral(": только ") + inSecond + QStringLiteral(" (") +
                       b.values.value(key.toLower()) + QLatin1Char(')');

    // Channels by number: the n-th row of a number meets the n-th of the
    // other plan with the same number.
    const auto keyOf = [](const std::vector<ChannelRow>& rows) {
        std::vector<QString> keys;
        QHash<QString, int> seen;
        for (const ChannelRow& row : rows) {
            const QString number = row[Column::Number].trimmed();
            const int n = seen[number]++;
            keys.push_back(n == 0 ? number : number + QStringLiteral("#%1").arg(n + 1));
        }
        return keys;
    };
    const std::vector<QString> ka = keyOf(first.table.rows), kb = keyOf(second.table.rows);
    QHash<QString, int> inB;
    for (std::size_t i = 0; i < kb.size(); ++i) inB.insert(kb[i], static_cast<int>(i));
    QHash<QString, int> inA;
    for (std::size_t i = 0; i < ka.size(); ++i) inA.insert(ka[i], static_cast<int>(i));
    const auto headers = standardHeaders();
    for (std::size_t i = 0; i < ka.size(); ++i) {
        const QString channel = QStringLiteral("канал ") + shown(ka[i]);
        const auto j = inB.find(ka[i]);
        if (j == inB.end()) {
            out << channel + QStringLiteral(": только ") + inFirst;
            continue;
        }
        const ChannelRow& ra = first.table.rows[i];
        const ChannelRow& rb = second.table.rows[static_cast<std::size_t>(*j)];
        if (static_cast<std::size_t>(*j) != i)
            out << channel + QStringLiteral(": строка %1").arg(i + 1) + kArrow + QString::number(*j + 1);
        for (int c = 1; c < kColumnCount; ++c) {
            const QString ta = cellText(ra, c), tb = cellText(rb, c);
            if (ta != tb)
                out << channel + QStringLiteral(", ") + headers[c].trimmed() + QStringLiteral(": ") +
                           shown(ta) + kArrow + shown(tb);
        }
    }
    for (std::size_t j = 0; j < kb.size(); ++j)
        if (!inA.contains(kb[j]))
            out << QStringLiteral("канал ") + shown(kb[j]) + QStringLiteral(": только ") + inSecond;
    return out;
}
