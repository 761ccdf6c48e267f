#include "ledger/ledger_database.h"

#include "ledger/ledger_schema.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace ledger {
namespace {

std::atomic<int> connectionCounter{0};

const QString kSqlite = QStringLiteral("QSQLITE");
const QString kPostgres = QStringLiteral("QPSQL");
// A writer waits this long for another program's transaction to end.
constexpr int kBusyTimeoutMs = 10000;
// A server that does not answer ends a try in seconds: the connect, a
// statement, and a line that went quiet (keepalives, unacknowledged data).
constexpr int kConnectTimeoutS = 5;
constexpr int kStatementTimeoutMs = 10000;
constexpr int kTcpUserTimeoutMs = 10000;
// The advisory locks the schema is made and identifiers are taken under.
constexpr int kSchemaLockKey = 170017;
constexpr int kIdentifierLockKey = 170018;

// The Debian package of each driver, for the message when it is missing.
QString driverPackage(const QString& driver) {
    return driver == kPostgres ? QStringLiteral("libqt6sql6-psql") : QStringLiteral("libqt6sql6-sqlite");
}

// Another program holds the file for the moment (SQLite's busy and locked
// codes, also as extended codes): worth waiting for, unlike a damaged file.
bool heldByAnotherProgram(const QSqlError& error) {
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// SQLite's own connection under Qt's.
sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

// An empty text, never NULL (the columns are NOT NULL).
QVariant text(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// The server's own words, on one line.
QString serverReason(const QSqlError& error) {
    QString reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return reason.simplified();
}

const char* const kCalibrationColumns =
    "SELECT r.id, r.record_key, r.recorded_at, r.bench, r.action, r.model, r.serial_number, "
    "r.processor_date, v.position, v.name, v.value FROM calibration_record r "
    "JOIN calibration_value v ON v.record_id = r.id WHERE ";
const char* const kProgrammingColumns =
    "SELECT record_key, recorded_at, bench, program, action, port, serial_number, outcome, outcome_detail, "
    "plan_name, plan_text FROM programming_record WHERE ";

const QString kNewestFirst = QStringLiteral("recorded_at DESC, id DESC");
const QString kOldestFirst = QStringLiteral("id ASC");

}  // namespace

LedgerDatabase::LedgerDatabase(QString driver, QString description)
    : connection_(QStringLiteral("t17k-ledger-%1").arg(++connectionCounter)),
      driver_(std::move(driver)),
      description_(std::move(description)) {}

LedgerDatabase::LedgerDatabase(LedgerDatabase&& other) noexcept
    : connection_(std::exchange(other.connection_, QString())),
      driver_(std::move(other.driver_)),
      description_(std::move(other.description_)),
      image_(std::move(other.image_)),
      fromImage_(other.fromImage_),
      schemaReady_(other.schemaReady_),
      fault_(other.fault_) {}

LedgerDatabase::~LedgerDatabase() {
    if (connection_.isEmpty()) return;
    close();
    QSqlDatabase::removeDatabase(connection_);
}

LedgerDatabase LedgerDatabase::sqliteFile(const QString& path) {
    LedgerDatabase h(kSqlite, path);
    if (!QSqlDatabase::isDriverAvailable(kSqlite)) return h;  // open() says so
    QSqlDatabase db = QSqlDatabase::addDatabase(kSqlite, h.connection_);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    return h;
}

LedgerDatabase LedgerDatabase::sqliteImage(const QByteArray& fileBytes) {
    LedgerDatabase h(kSqlite, QStringLiteral("в памяти"));
    h.image_ = fileBytes;
    h.fromImage_ = true;
    if (!QSqlDatabase::isDriverAvailable(kSqlite)) return h;  // open() says so
    QSqlDatabase db = QSqlDatabase::addDatabase(kSqlite, h.connection_);
    db.setDatabaseName(QStringLiteral(":memory:"));
    return h;
}

// The bytes become the connection's main database. A file left in WAL mode
// says so in its header; in memory there is no WAL beside it, so the copy
// reads as a file with a rollback journal (header bytes 18 and 19).
Result<> LedgerDatabase::loadImage() {
    sqlite3* connection = sqliteHandle(QSqlDatabase::database(connection_, false));
    const auto size = static_cast<sqlite3_int64>(image_.size());
    auto* copy = static_cast<unsigned char*>(
        sqlite3_malloc64(static_cast<sqlite3_uint64>(qMax<sqlite3_int64>(size, 1))));
    if (connection == nullptr || copy == nullptr) {
        sqlite3_free(copy);
        return fail(LedgerFault::Other, QStringLiteral("не удается открыть файл %1").arg(description_));
    }
    std::memcpy(copy, image_.constData(), static_cast<std::size_t>(size));
    if (size >= 20 && copy[18] == 2 && copy[19] == 2) copy[18] = copy[19] = 1;
    // SQLite frees the copy with the connection, and at once when it refuses it.
    if (sqlite3_deserialize(connection, "main", copy, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        return fail(LedgerFault::Other,
                    QStringLiteral("файл истории поврежден (%1): %2")
                        .arg(description_, QString::fromUtf8(sqlite3_errmsg(connection))));
    return {};
}

LedgerDatabase LedgerDatabase::postgresServer(const LedgerSettings& s) {
    LedgerDatabase h(kPostgres,
                     QStringLiteral("PostgreSQL %1:%2/%3").arg(s.host, QString::number(s.port), s.database));
    if (!QSqlDatabase::isDriverAvailable(kPostgres)) return h;  // open() says so
    QSqlDatabase db = QSqlDatabase::addDatabase(kPostgres, h.connection_);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setDatabaseName(s.database);
    db.setUserName(s.user);
    // The server's notices ("relation ... already exists, skipping") are no
    // news for the user.
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;"
                                        "keepalives_interval=2;keepalives_count=3;tcp_user_timeout=%2;"
                                        "sslmode=%3;options='-c client_min_messages=warning "
                                        "-c statement_timeout=%4'")
                             .arg(kConnectTimeoutS)
                             .arg(kTcpUserTimeoutMs)
                             .arg(s.sslMode.isEmpty() ? kDefaultSslMode : s.sslMode)
                             .arg(kStatementTimeoutMs));
    return h;
}

bool LedgerDatabase::isServer() const {
    return driver_ == kPostgres;
}

QString LedgerDatabase::description() const {
    return description_;
}

void LedgerDatabase::close() {
    if (connection_.isEmpty()) return;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isOpen()) db.close();
    schemaReady_ = false;
}

Result<> LedgerDatabase::fail(LedgerFault fault, const QString& message) {
    fault_ = fault;
    return Failure{message};
}

// A statement failed: the transaction is rolled back and the connection made
// afresh next time (a server that went away leaves it broken).
Result<> LedgerDatabase::failed(const QString& what) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QString reason;
    if (db.isOpen()) {
        reason = serverReason(db.lastError());
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    close();
    const QString message = QStringLiteral("%1 (%2)").arg(what, description_);
    return fail(LedgerFault::Other, reason.isEmpty() ? message : message + QStringLiteral(": ") + reason);
}

Result<> LedgerDatabase::open() {
    fault_ = LedgerFault::None;
    if (!QSqlDatabase::isDriverAvailable(driver_))
        return fail(
            LedgerFault::NoDriver,
            QStringLiteral("нет драйвера %1: установите пакет %2").arg(driver_, driverPackage(driver_)));
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const bool connecting = !db.isOpen();
    if (connecting && !db.open()) {
        schemaReady_ = false;
        if (driver_ != kPostgres)
            return fail(LedgerFault::Unreachable,
                        QStringLiteral("не удается открыть файл %1").arg(description_));
        const QString reason = serverReason(db.lastError());
        // "FATAL:" is the server's own refusal; anything else never got that far.
        if (reason.contains(QStringLiteral("FATAL")))
            return fail(LedgerFault::Refused,
                        QStringLiteral("сервер отказал (%1): %2").arg(description_, reason));
        return fail(LedgerFault::Unreachable,
                    QStringLiteral("нет связи с сервером (%1): %2").arg(description_, reason));
    }
    // The ledger has no triggers of its own: a file's trigger (one that never
    // ends, say) does not run when its records are brought up to date.
    if (connecting && driver_ == kSqlite) {
        if (sqlite3* handle = sqliteHandle(db))
            sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    if (fromImage_ && connecting) {
        if (auto loaded = loadImage(); !loaded) {
            db.close();
            return loaded;
        }
    }
    if (!schemaReady_) {
        if (auto made = createSchema(); !made) return made;
        schemaReady_ = true;
    }
    return {};
}

bool LedgerDatabase::encrypted() {
    if (driver_ != kPostgres || !open()) return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (q.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")) && q.next())
        return q.value(0).toBool();
    close();  // the server went away: connect afresh next time
    return false;
}

QString LedgerDatabase::beginWrite() const {
    // SQLite: take the write lock at once, so that a second program waits for
    // it (busy time-out) instead of failing when it wants to write half-way.
    return driver_ == kSqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

Result<> LedgerDatabase::createSchema() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (driver_ == kSqlite) {
        // The journal mode stays with the file. Switching takes the file to
        // itself for a moment and, unlike a write, does not wait for another
        // program: try again for as long as a write would wait.
        // A file that is no database, or a damaged one, is said at once.
        QDeadlineTimer deadline(kBusyTimeoutMs);
        while (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
            if (!heldByAnotherProgram(q.lastError())) {
                const QString reason = serverReason(q.lastError());
                q.finish();
                db.close();
                return fail(LedgerFault::Other,
                            QStringLiteral("файл истории поврежден (%1): %2").arg(description_, reason));
            }
            if (deadline.hasExpired())
                return fail(LedgerFault::Unreachable,
                            QStringLiteral("не удается открыть файл %1").arg(description_));
            QThread::msleep(20);
        }
    }
    const SqlDialect dialect = driver_ == kPostgres ? SqlDialect::Postgres : SqlDialect::Sqlite;
    const int found = q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && q.next()
                          ? q.value(0).toInt()
                          : 0;
    q.finish();
    // A database of a later program is left alone.
    if (found > kLedgerSchemaVersion)
        return fail(LedgerFault::Other,
                    QStringLiteral("история %1 записана более новой версией программы (схема %2)")
                        .arg(description_, QString::number(found)));
    QStringList statements = schemaStatements(dialect);
    // A file of version 1 marked a record sent also when there was no server
    // to send it to: every record of it goes (again) to the server, which
    // keeps one of each.
    if (found == 1 && dialect == SqlDialect::Sqlite)
        statements << QStringLiteral("UPDATE calibration_record SET pending = 1");
    // Two benches starting at once: one makes the tables and the version
    // row, the other waits for it (SQLite's write lock, a PostgreSQL advisory
    // lock) and then finds them made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool made = q.exec(beginWrite()) &&
                    (driver_ != kPostgres ||
                     q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey)));
        for (const QString& statement : statements) made = made && q.exec(statement);
        made = made && q.exec(QStringLiteral("COMMIT"));
        if (made) return {};
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    return failed(QStringLiteral("не удается создать таблицы истории"));
}

Result<> LedgerDatabase::add(const CalibrationRecord& record, bool pending) {
    if (auto opened = open(); !opened) return opened;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    const QString what = QStringLiteral("запись не сохранена");
    if (!q.exec(beginWrite())) return failed(what);
    q.prepare(QStringLiteral(
        "INSERT INTO calibration_record (record_key, recorded_at, bench, action, model, serial_number, "
        "processor_date, pending) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (record_key) DO NOTHING "
        "RETURNING id"));
    for (const QVariant& v : {text(record.key), text(record.recordedAt), text(record.bench),
                              text(record.action), text(record.model), text(record.serialNumber),
                              text(record.processorDate), QVariant(pending ? 1 : 0)})
        q.addBindValue(v);
    if (!q.exec()) return failed(what);
    if (q.next()) {
        const QVariant id = q.value(0);
        q.finish();
        QSqlQuery values(db);
        values.prepare(QStringLiteral(
            "INSERT INTO calibration_value (record_id, position, name, value) VALUES (?, ?, ?, ?)"));
        for (const CalibrationValue& v : record.values) {
            values.addBindValue(id);
            values.addBindValue(v.position);
            values.addBindValue(text(v.name));
            values.addBindValue(v.value);
            if (!values.exec()) return failed(what);
        }
    }
    q.finish();
    if (!QSqlQuery(db).exec(QStringLiteral("COMMIT"))) return failed(what);
    return {};
}

Result<> LedgerDatabase::add(const ProgrammingRecord& r, bool pending) {
    if (auto opened = open(); !opened) return opened;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral(
        "INSERT INTO programming_record (record_key, recorded_at, bench, program, action, port, "
        "serial_number, outcome, outcome_detail, plan_name, plan_text, pending) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (record_key) DO NOTHING"));
    for (const QVariant& v : {text(r.key), text(r.recordedAt), text(r.bench), text(r.program), text(r.action),
                              text(r.port), text(r.serialNumber), text(r.outcome), text(r.outcomeDetail),
                              text(r.planName), text(r.planText), QVariant(pending ? 1 : 0)})
        q.addBindValue(v);
    // One statement is one transaction of its own.
    if (!q.exec()) return failed(QStringLiteral("запись не сохранена"));
    return {};
}

Result<CalibrationRecords> LedgerDatabase::selectCalibration(const QString& condition, const QString& value,
                                                             const QString& order, int limit) {
    if (auto opened = open(); !opened) return Failure{opened.error()};
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    // The limit counts records, not their values.
    const QString limited = limit > 0 ? QStringLiteral(
                                            " AND r.id IN (SELECT id FROM calibration_record "
                                            "WHERE %1 ORDER BY id LIMIT %2)")
                                            .arg(QString(condition).remove(QStringLiteral("r.")))
                                            .arg(limit)
                                      : QString();
    const QString orderBy =
        order == kNewestFirst ? QStringLiteral("r.recorded_at DESC, r.id DESC") : QStringLiteral("r.id ASC");
    q.prepare(QString::fromLatin1(kCalibrationColumns) + condition + limited + QStringLiteral(" ORDER BY ") +
              orderBy + QStringLiteral(", v.position"));
    if (!value.isNull()) {
        q.addBindValue(value);
        if (limit > 0) q.addBindValue(value);
    }
    if (!q.exec()) {
        (void)failed(QStringLiteral("история не прочитана"));
        return Failure{QStringLiteral("история не прочитана (%1)").arg(description_)};
    }
    CalibrationRecords records;
    qlonglong currentId = -1;
    while (q.next()) {
        const qlonglong id = q.value(0).toLongLong();
        if (id != currentId) {
            currentId = id;
            CalibrationRecord r;
            r.key = q.value(1).toString();
            r.recordedAt = q.value(2).toString();
            r.bench = q.value(3).toString();
            r.action = q.value(4).toString();
            r.model = q.value(5).toString();
            r.serialNumber = q.value(6).toString();
            r.processorDate = q.value(7).toString();
            records.push_back(r);
        }
        records.back().values.push_back({q.value(8).toInt(), q.value(9).toString(), q.value(10).toInt()});
    }
    return records;
}

Result<ProgrammingRecords> LedgerDatabase::selectProgramming(const QString& condition, const QString& value,
                                                             const QString& order, int limit) {
    if (auto opened = open(); !opened) return Failure{opened.error()};
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(kProgrammingColumns) + condition + QStringLiteral(" ORDER BY ") + order +
              (limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()));
    if (!value.isNull()) q.addBindValue(value);
    if (!q.exec()) {
        (void)failed(QStringLiteral("история не прочитана"));
        return Failure{QStringLiteral("история не прочитана (%1)").arg(description_)};
    }
    ProgrammingRecords records;
    while (q.next()) {
        ProgrammingRecord r;
        QString* fields[] = {&r.key,           &r.recordedAt, &r.bench,        &r.program,
                             &r.action,        &r.port,       &r.serialNumber, &r.outcome,
                             &r.outcomeDetail, &r.planName,   &r.planText};
        for (int i = 0; i < static_cast<int>(std::size(fields)); ++i) *fields[i] = q.value(i).toString();
        records.push_back(r);
    }
    return records;
}

namespace {

// A file's own tables decide what "=" finds: a column compared without case,
// or a damaged index pointing at other rows, finds another station's records.
// A station's records are only those that carry its serial number.
template <typename Records>
Result<Records> ofSerialNumber(Result<Records> found, const QString& serialNumber) {
    if (found) std::erase_if(*found, [&](const auto& r) { return r.serialNumber != serialNumber; });
    return found;
}

}  // namespace

Result<CalibrationRecords> LedgerDatabase::calibrationOf(const QString& serialNumber) {
    const QString serial = serialNumber.isNull() ? QStringLiteral("") : serialNumber;
    return ofSerialNumber(selectCalibration(QStringLiteral("r.serial_number = ?"), serial, kNewestFirst, 0),
                          serial);
}

Result<ProgrammingRecords> LedgerDatabase::programmingOf(const QString& serialNumber) {
    const QString serial = serialNumber.isNull() ? QStringLiteral("") : serialNumber;
    return ofSerialNumber(selectProgramming(QStringLiteral("serial_number = ?"), serial, kNewestFirst, 0),
                          serial);
}

Result<StationRecords> LedgerDatabase::stationOf(const QString& serialNumber) {
    auto calibration = calibrationOf(serialNumber);
    if (!calibration) return Failure{calibration.error()};
    auto programming = programmingOf(serialNumber);
    if (!programming) return Failure{programming.error()};
    return StationRecords{std::move(*calibration), std::move(*programming)};
}

Result<CalibrationRecords> LedgerDatabase::pendingCalibration(int limit) {
    return selectCalibration(QStringLiteral("r.pending = 1"), QString(), kOldestFirst, limit);
}

Result<ProgrammingRecords> LedgerDatabase::pendingProgramming(int limit) {
    return selectProgramming(QStringLiteral("pending = 1"), QString(), kOldestFirst, limit);
}

Result<int> LedgerDatabase::pendingCount() {
    if (auto opened = open(); !opened) return Failure{opened.error()};
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM calibration_record WHERE pending = 1) + "
                               "(SELECT COUNT(*) FROM programming_record WHERE pending = 1)")) ||
        !q.next())
        return Failure{failed(QStringLiteral("история не прочитана")).error()};
    return q.value(0).toInt();
}

Result<> LedgerDatabase::markHandedOver(const QString& table, const QString& key) {
    if (auto opened = open(); !opened) return opened;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("UPDATE %1 SET pending = 0 WHERE record_key = ?").arg(table));
    q.addBindValue(key);
    if (!q.exec()) return failed(QStringLiteral("запись не отмечена как переданная"));
    return {};
}

Result<> LedgerDatabase::markHandedOver(const CalibrationRecord& record) {
    return markHandedOver(QStringLiteral("calibration_record"), record.key);
}

Result<> LedgerDatabase::markHandedOver(const ProgrammingRecord& record) {
    return markHandedOver(QStringLiteral("programming_record"), record.key);
}

Result<int> LedgerDatabase::reserveIdentifier(int first, int last) {
    if (auto opened = open(); !opened) return Failure{opened.error()};
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    const QString what = QStringLiteral("идентификатор не получен");
    // Benches take identifiers one at a time: SQLite's write lock, or an
    // advisory lock held to the end of the server's transaction.
    if (!q.exec(beginWrite()) ||
        (driver_ == kPostgres &&
         !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kIdentifierLockKey))))
        return Failure{failed(what).error()};
    // The first free number from `first` on: `first` itself, or one above a
    // held one whose successor is free.
    q.prepare(QStringLiteral(
        "SELECT MIN(n) FROM (SELECT ? AS n WHERE NOT EXISTS (SELECT 1 FROM fleet_identifier WHERE identifier "
        "= ?) "
        "UNION ALL SELECT f.identifier + 1 FROM fleet_identifier f WHERE f.identifier >= ? AND NOT EXISTS "
        "(SELECT 1 FROM fleet_identifier g WHERE g.identifier = f.identifier + 1)) AS free"));
    for (int i = 0; i < 3; ++i) q.addBindValue(first);
    if (!q.exec() || !q.next()) return Failure{failed(what).error()};
    const int identifier = q.value(0).toInt();
    q.finish();
    if (identifier > last) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return Failure{QStringLiteral("свободных идентификаторов до %1 нет (%2)")
                           .arg(QString::number(last), description_)};
    }
    q.prepare(
        QStringLiteral("INSERT INTO fleet_identifier (identifier, reserved_at, bench) VALUES (?, ?, ?)"));
    q.addBindValue(identifier);
    q.addBindValue(utcNow());
    q.addBindValue(benchName());
    if (!q.exec() || !q.exec(QStringLiteral("COMMIT"))) return Failure{failed(what).error()};
    return identifier;
}

Result<> LedgerDatabase::giveBackIdentifier(int identifier) {
    if (auto opened = open(); !opened) return opened;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("DELETE FROM fleet_identifier WHERE identifier = ?"));
    q.addBindValue(identifier);
    if (!q.exec()) return failed(QStringLiteral("идентификатор не возвращен"));
    return {};
}

}  // namespace ledger
