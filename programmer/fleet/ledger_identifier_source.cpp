/*
 * Hands out station numbers reserved in a shared ledger and keeps the records of the stations
 * written. open turns the first number into an int, or -1 for none; with -1 no ledger object
 * exists, so take returns an empty string and giveBack does nothing.
 */
#include "programmer/fleet/ledger_identifier_source.h"

#include "programmer/fleet/fleet_identifiers.h"

#include <QRegularExpression>

LedgerIdentifierSource::LedgerIdentifierSource(int first, const ledger::LedgerSettings& settings)
    : first_(first) {
    if (first_ >= 0) ledger_ = std::make_unique<ledger::FleetIdentifiers>(settings);
}

Result<std::unique_ptr<LedgerIdentifierSource>> LedgerIdentifierSource::open(
    const QString& first, const ledger::LedgerSettings& settings) {
    int number = -1;
    if (!first.isEmpty()) {
        // The counter's own check of the first number gives the refusal's words.
        if (auto started = FleetIdentifiers::startingAt(first); !started) return Failure{started.error()};
        number = first.toInt();
    }
    return std::unique_ptr<LedgerIdentifierSource>(new LedgerIdentifierSource(number, settings));
}

Result<QString> LedgerIdentifierSource::take() {
    if (!ledger_) return QString();
    const Result<int> taken = ledger_->reserve(first_, kLastIdentifier);
    if (!taken)
        return Failure{
            QStringLiteral("Идентификатор из журнала мастерской не получен: %1").arg(taken.error())};
    // Padded with zeros to four digits: 7 becomes "0007".
    return QStringLiteral("%1").arg(*taken, 4, 10, QLatin1Char('0'));
}

void LedgerIdentifierSource::giveBack(const QString& identifier) {
    if (ledger_ && !identifier.isEmpty()) (void)ledger_->giveBack(identifier.toInt());
}

Result<> LedgerIdentifierSource::record(const FleetSerialRecord& station) {
    // Only memory is touched, so no failure is reported here; the list is read through written().
    written_.push_back(station);
    return {};
}
