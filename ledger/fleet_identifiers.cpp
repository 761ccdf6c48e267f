/*
 * Settles on one database at construction and passes every request to it, errors unchanged.
 */
#include "ledger/fleet_identifiers.h"

namespace ledger {
namespace {

// An unreachable server makes calls fail; nothing falls back to the local file.
LedgerDatabase identifierDatabase(const LedgerSettings& settings) {
    return settings.server ? LedgerDatabase::postgresServer(settings)
                           : LedgerDatabase::sqliteFile(settings.localPath);
}

}  // namespace

FleetIdentifiers::FleetIdentifiers(const LedgerSettings& settings)
    : database_(identifierDatabase(settings)) {}

// With 5 and 6 held, 5..9 gives 7 and 5..6 fails.
Result<int> FleetIdentifiers::reserve(int first, int last) {
    return database_.reserveIdentifier(first, last);
}

// Succeeds for a number not held: the delete matches no row.
Result<> FleetIdentifiers::giveBack(int identifier) {
    return database_.giveBackIdentifier(identifier);
}

}  // namespace ledger
