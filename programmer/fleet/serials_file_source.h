#pragma once
// The identifier source of the command line: identifiers counted up from a
// first one ("--id-from"), the stations written appended to a CSV record
// ("--serials"), and the identifiers that record already holds never given
// again, so batches programmed on different days keep distinct numbers.
// Either part may be missing.

#include "programmer/fleet/fleet_identifier_source.h"
#include "programmer/fleet/fleet_identifiers.h"

#include <memory>
#include <optional>

class SerialsFileSource : public FleetIdentifierSource {
public:
    // first: empty keeps the plan's identifier for every station; serialsPath:
    // empty keeps no record. A bad first number or a file that is no such
    // record is refused with the reason.
    static Result<std::unique_ptr<SerialsFileSource>> open(const QString& first, const QString& serialsPath);

    Result<QString> take() override;
    void giveBack(const QString& identifier) override;
    Result<> record(const FleetSerialRecord& station) override;

private:
    SerialsFileSource(std::optional<FleetIdentifiers> counter, QString path)
        : counter_(std::move(counter)), path_(std::move(path)) {}
    std::optional<FleetIdentifiers> counter_;
    QString path_;
};
