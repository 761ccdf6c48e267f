/*
 * Lays out the stations of a run as a text table. fleetSummaryRow puts an outcome into words, with
 * a dash for what is empty; fleetSummaryTable measures the header and the rows, then prints them,
 * moving what does not fit to lines below. The dash also tells the table that a station has no
 * backup path to print.
 */
#include "programmer/fleet/fleet_summary.h"

#include <array>

namespace {

constexpr const char* kNone = "—";

QString orNone(const QString& text) {
    return text.isEmpty() ? QString::fromUtf8(kNone) : text;
}

QString verifyWord(VerifyEnd verify) {
    switch (verify) {
        case VerifyEnd::Passed:
            return QStringLiteral("совпадает");
        case VerifyEnd::Differs:
            return QStringLiteral("расходится");
        case VerifyEnd::NotRun:
            break;
    }
    return QString::fromUtf8(kNone);
}

}  // namespace

FleetSummaryRow fleetSummaryRow(const FleetStationEnd& end, const QString& portName) {
    const StationWriteOutcome& o = end.outcome;
    // The braces fill the row by position, so the order here must follow the fields of
    // FleetSummaryRow. A time of 12.34 seconds shows as 12,3 with its unit.
    return {portName,
            orNone(o.serial),
            orNone(end.identifier),
            orNone(o.backupPath),
            verifyWord(o.verify),
            QStringLiteral("%1 с").arg(
                QString::number(end.seconds, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))),
            o.ok              ? QStringLiteral("записано")
            : o.partialPlan() ? orNone(o.failure) + QStringLiteral("; ") + QString::fromUtf8(kPartialPlanText)
                              : orNone(o.failure)};
}

QStringList fleetSummaryTable(const std::vector<FleetSummaryRow>& rows, int width) {
    constexpr qsizetype kLongPort = 12;  // "/dev/ttyUSB0"  // a longer port name gets a line of its own
    const QString indent = QStringLiteral("      ");
    using Cells = std::array<QString, 6>;
    const Cells header{QStringLiteral("Порт"),     QStringLiteral("Серийный номер"),
                       QStringLiteral("Id_номер"), QStringLiteral("Проверка"),
                       QStringLiteral("Время"),    QStringLiteral("Итог")};
    std::array<qsizetype, 6> widths{};
    const auto measure = [&](const Cells& cells) {
        // A long port name does not count towards its column, or one device path would push every
        // row to the right.
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (c != 0 || cells[c].size() <= kLongPort) widths[c] = std::max(widths[c], cells[c].size());
    };
    measure(header);
    std::vector<Cells> table;
    for (const FleetSummaryRow& r : rows) {
        table.push_back({r.port, r.serial, r.identifier, r.verify, r.time, r.result});
        measure(table.back());
    }
    // Each column but the last is padded to its width plus two spaces. A port left out still takes
    // up its blank width, so the other columns stay aligned.
    const auto rowLine = [&](const Cells& cells, bool withPort, bool withResult) {
        QString line;
        for (std::size_t c = 0; c + 1 < cells.size(); ++c)
            line +=
                (c == 0 && !withPort ? QString() : cells[c]).leftJustified(widths[c]) + QStringLiteral("  ");
        if (withResult) return line + cells.back();
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        return line;
    };
    // Words of a long text on lines of width, each after the indent.
    const auto wrapped = [&](const QString& label, const QString& text) {
        QStringList lines;
        QString line = indent + label;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Breaks only a line that already holds a word, so a word longer than the width stands
            // alone and overruns. At width 80, a line of 75 takes a word of 4 (80 with the space)
            // but not one of 5 (81).
            if (line.size() > indent.size() + label.size() && line.size() + 1 + word.size() > width) {
                lines << line;
                // Later lines get blanks as long as the label, so the text stays lined up under
                // its first word.
                line = indent + QString(label.size(), QLatin1Char(' '));
            }
            if (line.size() > indent.size() + label.size()) line += QLatin1Char(' ');
            line += word;
        }
        return lines << line;
    };

    QStringList lines{rowLine(header, true, true)};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Cells& cells = table[i];
        const bool portFits = cells[0].size() <= kLongPort;
        if (!portFits) lines << cells[0];
        const QString full = rowLine(cells, portFits, true);
        const bool resultFits = full.size() <= width;
        // When the whole row is too wide, it is printed without its result, which then follows in
        // wrapped lines.
        lines << (resultFits ? full : rowLine(cells, portFits, false));
        if (!resultFits) lines << wrapped(QStringLiteral("итог: "), cells.back());
        // The cells carry no backup, so it is taken from the row of the same index; table was
        // filled in the order of rows.
        if (rows[i].backup != QString::fromUtf8(kNone))
            lines << indent + QStringLiteral("копия: ") + rows[i].backup;
    }
    return lines;
}

QString fleetSummaryCount(int written, int stations) {
    return QStringLiteral("Записано и проверено: %1 из %2").arg(written).arg(stations);
}
