#pragma once
// Where the stations of a fleet get their "Id_номер", and where a station
// written and verified is recorded. The
// the workshop ledger is one such source (ledger_identifier_source.h).
// Called on the run's own thread only.

#include "common/result.h"
#include "programmer/fleet/fleet_serials.h"

#include <QString>

class FleetIdentifierSource {
public:
    virtual ~FleetIdentifierSource() = default;
    // The identifier of the next station, taken until given back or recorded;
    // an empty text: the station keeps the plan's own "Id_номер".
    virtual Result<QString> take() = 0;
    // A station that was not written: its identifier is free again.
    virtual void giveBack(const QString& identifier) = 0;
    // A station written and verified, its serial number as read.
    virtual Result<> record(const FleetSerialRecord& station) = 0;
};
