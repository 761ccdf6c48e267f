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
    return {portName,
            orNone(o.serial),
            orNone(end.identifier),
            orNone(o.backupPath),
            verifyWord(o.verify),
            QStringLiteral("%1 с").arg(
                QString::number(end.seconds, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))),
            o.ok ? QStringLiteral("записано") : orNone(o.failure)};
}

QStringList fleetSummaryTable(const std::vector<FleetSummaryRow>& rows) {
    using Cells = std::array<QString, 7>;
    std::vector<Cells> table{{QStringLiteral("Порт"), QStringLiteral("Серийный номер"),
                              QStringLiteral("Id_номер"), QStringLiteral("Копия"), QStringLiteral("Проверка"),
                              QStringLiteral("Время"), QStringLiteral("Итог")}};
    for (const FleetSummaryRow& r : rows)
        table.push_back({r.port, r.serial, r.identifier, r.backup, r.verify, r.time, r.result});
    std::array<qsizetype, 7> width{};
    for (const Cells& cells : table)
        for (std::size_t c = 0; c < cells.size(); ++c) width[c] = std::max(width[c], cells[c].size());
    QStringList lines;
    for (const Cells& cells : table) {
        QString line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c + 1 == cells.size())
                line += cells[c];  // the last column is not padded
            else
                line += cells[c].leftJustified(width[c]) + QStringLiteral("  ");
        }
        lines << line;
    }
    return lines;
}

QString fleetSummaryCount(int written, int stations) {
    return QStringLiteral("Записано и проверено: %1 из %2").arg(written).arg(stations);
}
