#pragma once
// Fleet identifiers from the workshop ledger: each station of a fleet run
// gets the smallest free number from the run's first on, taken in one
// transaction before the first byte is sent, so that no two stations of the
// workshop ever get the same one, on one bench or on several (the server's
// table when the options file names a server, else the local file, shared by
// every program of this bench). A number goes back only when no byte of the
// write reached the station.

#include "ledger/ledger_database.h"

namespace ledger {

class FleetIdentifiers {
public:
    explicit FleetIdentifiers(const LedgerSettings& settings);

    // The smallest free identifier in first..last; a failure when the ledger
    // cannot be reached (a number not known to be free is never handed out).
    Result<int> reserve(int first, int last);
    Result<> giveBack(int identifier);
    QString description() const { return database_.description(); }

private:
    LedgerDatabase database_;
};

}  // namespace ledger
