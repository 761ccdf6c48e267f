/*
 * Builds the ordered list of SQL statements that brings an empty or older ledger up to the current
 * schema in either dialect. Nothing is executed here; the caller must run the list from first to
 * last, since later statements use tables made by earlier ones. Each can be run again without harm
 * to existing rows.
 */
#include "ledger/ledger_schema.h"

namespace ledger {

QStringList schemaStatements(SqlDialect dialect) {
    const bool pg = dialect == SqlDialect::Postgres;
    // SQLite numbers rows itself only for a key typed exactly INTEGER; AUTOINCREMENT also keeps it
    // from reusing deleted ids.
    const QString id = pg ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                          : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    // Must match the type behind id: BIGSERIAL is a BIGINT column with a sequence.
    const QString idRef = pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    // A version 1 ledger keeps its calibration tables, gains the version 2 ones, and has its
    // version row raised; a higher version is left alone. IF NOT EXISTS skips a table whatever its
    // columns, so a new column needs its own statement.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"),
        // Version 1.
        QStringLiteral("CREATE TABLE IF NOT EXISTS calibration_record (%1, "
                       "record_key TEXT NOT NULL UNIQUE, recorded_at TEXT NOT NULL, bench TEXT NOT NULL, "
                       "action TEXT NOT NULL, model TEXT NOT NULL, serial_number TEXT NOT NULL, "
                       "processor_date TEXT NOT NULL, pending INTEGER NOT NULL DEFAULT 0)")
            .arg(id),
        QStringLiteral("CREATE TABLE IF NOT EXISTS calibration_value ("
                       "record_id %1 NOT NULL REFERENCES calibration_record(id), position INTEGER NOT NULL, "
                       "name TEXT NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (record_id, position))")
            .arg(idRef),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS calibration_record_serial ON calibration_record (serial_number)"),
        // Version 2.
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS programming_record (%1, "
            "record_key TEXT NOT NULL UNIQUE, recorded_at TEXT NOT NULL, bench TEXT NOT NULL, "
            "program TEXT NOT NULL, action TEXT NOT NULL, port TEXT NOT NULL, "
            "serial_number TEXT NOT NULL, outcome TEXT NOT NULL, outcome_detail TEXT NOT NULL, "
            "plan_name TEXT NOT NULL, plan_text TEXT NOT NULL, pending INTEGER NOT NULL DEFAULT 0)")
            .arg(id),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS programming_record_serial ON programming_record (serial_number)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS fleet_identifier (identifier INTEGER PRIMARY KEY, "
                       "reserved_at TEXT NOT NULL, bench TEXT NOT NULL)"),
        QStringLiteral("INSERT INTO schema_version (version) SELECT %1 WHERE NOT EXISTS "
                       "(SELECT 1 FROM schema_version)")
            .arg(kLedgerSchemaVersion),
        QStringLiteral("UPDATE schema_version SET version = %1 WHERE version < %1").arg(kLedgerSchemaVersion),
    };
}

}  // namespace ledger
