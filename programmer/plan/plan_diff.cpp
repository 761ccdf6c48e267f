/*
 * Compares two channel plans and lists what differs, each entry holding both the separate values
 * and a ready sentence. The order is fixed: station type, module, settings of the first plan,
 * settings found only in the second, channels of the first plan with their cells, then channels
 * found only in the second. Settings are paired by key without regard to case, channels by number
 * and occurrence. planDifferences runs the same comparison and keeps just the sentences.
 */
#include "programmer/plan/plan_diff.h"

#include "common/number_text.h"

#include <QHash>
#include <vector>

namespace {

const QString kArrow = QStringLiteral(" → ");

// Keeps an empty value visible in a sentence, where it would otherwise leave a gap beside the
// arrow.
QString shown(const QString& text) {
    return text.isEmpty() ? QStringLiteral("(пусто)") : text;
}

// Equal as the data check reads them: as numbers where both are numbers.
bool sameValue(const QString& a, const QString& b) {
    if (a == b) return true;
    // Both texts must read as numbers for this to count, so a number never equals a word such as
    // "Нет".
    const std::optional<double> na = parseDecimal(a), nb = parseDecimal(b);
    return na && nb && *na == *nb;
}

// Gives the boxes a text form so that all columns can go through the same sameValue test.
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
    // Keys keep their spelling for the messages, while the map uses the lower-case form. Look up
    // values with toLower(), or a key with capitals is not found.
    QStringList keys;
    QHash<QString, QString> values;
    explicit Settings(const QStringList& lines) {
        for (const QString& line : lines) {
            // Splits at the first "=", so a value may contain more of them: "a=b=c" gives "b=c".
            // Lines without one, such as the section header, are dropped.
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

std::vector<PlanDifference> planDifferenceList(const ChannelPlan& first, const ChannelPlan& second,
                                               const QString& inFirst, const QString& inSecond) {
    using What = PlanDifference::What;
    std::vector<PlanDifference> out;
    // The optional values are moved in; nullopt on one side marks something that only the other
    // plan has.
    const auto add = [&out](What what, const QString& channel, const QString& column,
                            std::optional<QString> before, std::optional<QString> after,
                            const QString& line) {
        out.push_back({what, channel, column, std::move(before), std::move(after), line});
    };
    if (first.bandCode != second.bandCode)
        add(What::Type, {}, {}, QString::number(first.bandCode), QString::number(second.bandCode),
            QStringLiteral("Тип: %1").arg(first.bandCode) + kArrow + QString::number(second.bandCode));
    if (first.moduleType != second.moduleType)
        add(What::Module, {}, {}, QString::number(first.moduleType), QString::number(second.moduleType),
            QStringLiteral("ТипВУ: %1").arg(first.moduleType) + kArrow + QString::number(second.moduleType));

    const Settings a(first.settingsLines), b(second.settingsLines);
    const QString section = QStringLiteral("Общие установки, ");
    // This pass covers keys of the first plan, both shared and unique; the loop after it adds only
    // those missing here, so no shared key is reported twice.
    for (const QString& key : a.keys) {
        const QString va = a.values.value(key.toLower());
        if (!b.values.contains(key.toLower()))
            add(What::Setting, {}, key, va, std::nullopt,
                section + key + QStringLiteral(": только ") + inFirst + QStringLiteral(" (") + va +
                    QLatin1Char(')'));
        else if (const QString vb = b.values.value(key.toLower()); !sameValue(va, vb))
            add(What::Setting, {}, key, va, vb,
                section + key + QStringLiteral(": ") + shown(va) + kArrow + shown(vb));
    }
    for (const QString& key : b.keys)
        if (!a.values.contains(key.toLower())) {
            const QString vb = b.values.value(key.toLower());
            add(What::Setting, {}, key, std::nullopt, vb,
                section + key + QStringLiteral(": только ") + inSecond + QStringLiteral(" (") + vb +
                    QLatin1Char(')'));
        }

    // Channels by number: the n-th row of a number meets the n-th of the
    // other plan with the same number.
    const auto keyOf = [](const std::vector<ChannelRow>& rows) {
        std::vector<QString> keys;
        QHash<QString, int> seen;
        for (const ChannelRow& row : rows) {
            const QString number = row[Column::Number].trimmed();
            // The counter is read before it grows: three rows numbered 5 get the keys "5", "5#2"
            // and "5#3". This lets repeated numbers pair up in order instead of all meeting the
            // same row.
            const int n = seen[number]++;
            keys.push_back(n == 0 ? number : number + QStringLiteral("#%1").arg(n + 1));
        }
        return keys;
    };
    const std::vector<QString> ka = keyOf(first.table.rows), kb = keyOf(second.table.rows);
    // These maps lead from a channel key to its row index, which saves a search through the other
    // plan for every row.
    QHash<QString, int> inB;
    for (std::size_t i = 0; i < kb.size(); ++i) inB.insert(kb[i], static_cast<int>(i));
    QHash<QString, int> inA;
    for (std::size_t i = 0; i < ka.size(); ++i) inA.insert(ka[i], static_cast<int>(i));
    const auto headers = standardHeaders();
    for (std::size_t i = 0; i < ka.size(); ++i) {
        const QString channel = QStringLiteral("канал ") + shown(ka[i]);
        const auto j = inB.find(ka[i]);
        // Without a partner there are no cells to compare, so the channel gives this single entry.
        if (j == inB.end()) {
            add(What::Channel, ka[i], {}, ka[i], std::nullopt,
                channel + QStringLiteral(": только ") + inFirst);
            continue;
        }
        const ChannelRow& ra = first.table.rows[i];
        const ChannelRow& rb = second.table.rows[static_cast<std::size_t>(*j)];
        // A moved channel is reported apart from its cells. With channels 1, 2, 3 against 2, 3,
        // channel 1 is only in the first plan, 2 moves from row 2 to 1, and 3 from row 3 to 2.
        if (static_cast<std::size_t>(*j) != i)
            add(What::Row, ka[i], {}, QString::number(i + 1), QString::number(*j + 1),
                channel + QStringLiteral(": строка %1").arg(i + 1) + kArrow + QString::number(*j + 1));
        // Starts after the number column, which the pairing has already matched.
        for (int c = 1; c < kColumnCount; ++c) {
            const QString ta = cellText(ra, c), tb = cellText(rb, c);
            if (!sameValue(ta, tb))
                add(What::Cell, ka[i], headers[c].trimmed(), ta, tb,
                    channel + QStringLiteral(", ") + headers[c].trimmed() + QStringLiteral(": ") + shown(ta) +
                        kArrow + shown(tb));
        }
    }
    // Runs last and in the second plan's row order, so its own channels end the list.
    for (std::size_t j = 0; j < kb.size(); ++j)
        if (!inA.contains(kb[j]))
            add(What::Channel, kb[j], {}, std::nullopt, kb[j],
                QStringLiteral("канал ") + shown(kb[j]) + QStringLiteral(": только ") + inSecond);
    return out;
}

QStringList planDifferences(const ChannelPlan& first, const ChannelPlan& second, const QString& inFirst,
                            const QString& inSecond) {
    QStringList lines;
    // The loop variable refers into the temporary list, which lives until the loop ends; each
    // sentence is copied out.
    for (const PlanDifference& d : planDifferenceList(first, second, inFirst, inSecond)) lines << d.line;
    return lines;
}

QString planDifferenceWhatName(PlanDifference::What what) {
    switch (what) {
        case PlanDifference::What::Type:
            return QStringLiteral("type");
        case PlanDifference::What::Module:
            return QStringLiteral("module");
        case PlanDifference::What::Setting:
            return QStringLiteral("setting");
        case PlanDifference::What::Channel:
            return QStringLiteral("channel");
        case PlanDifference::What::Row:
            return QStringLiteral("row");
        // Cell leaves the switch and takes the final return, which also gives a result for a value
        // outside the enumeration.
        case PlanDifference::What::Cell:
            break;
    }
    return QStringLiteral("cell");
}
