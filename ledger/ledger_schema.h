#pragma once
// The ledger's tables, the same in an SQLite file and on a PostgreSQL server,
// and the version they carry. Version 1 held calibration records only;
// version 2 adds programming records and the fleet identifiers. A database of
// an earlier version is brought up to this one when opened, its records kept.

#include <QStringList>

namespace ledger {

inline constexpr int kLedgerSchemaVersion = 2;

enum class SqlDialect { Sqlite, Postgres };

// Statements that make whatever is missing, in order; safe to run again.
QStringList schemaStatements(SqlDialect dialect);

}  // namespace ledger
