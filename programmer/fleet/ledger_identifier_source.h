#pragma once
// The identifier source of the command line: each station's "Id_номер" taken
// from the workshop ledger ("--id-from" the first one), in one transaction
// before the first byte is sent, so that no two stations of the workshop get
// the same number; the stations written are kept for the run's export
// ("--serials"), written once the run is over.

#include "ledger/fleet_identifiers.h"
#include "programmer/fleet/fleet_identifier_source.h"

#include <memory>
#include <optional>
#include <vector>

class LedgerIdentifierSource : public FleetIdentifierSource {
public:
    // first: empty keeps the plan's identifier for every station; a bad
    // first number is refused with the reason.
    static Result<std::unique_ptr<LedgerIdentifierSource>> open(const QString& first,
                                                                const ledger::LedgerSettings& settings);

    Result<QString> take() override;
    void giveBack(const QString& identifier) override;
    Result<> record(const FleetSerialRecord& station) override;

    // The stations written in this run, in the order they finished.
    const std::vector<FleetSerialRecord>& written() const { return written_; }

private:
    LedgerIdentifierSource(int first, const ledger::LedgerSettings& settings);
    int first_ = -1;  // -1: the plan's own identifier
    std::unique_ptr<ledger::FleetIdentifiers> ledger_;
    std::vector<FleetSerialRecord> written_;
};
