/*
 * Stores calibration records and their values in two SQL tables and reads them back, over one
 * named Qt connection per object. The factories only register the connection; add, select and
 * markHandedOver each call open first, which connects and prepares the schema on demand. Errors
 * come back as Failure, and a failed statement in add or select also closes the connection, so
 * that the next call connects and checks the schema again. schemaReady_ remembers that check until
 * the connection is closed.
 */
#include "tuner/history/history_database.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <atomic>

namespace tuner {
namespace {

// Numbers the connection names. Qt replaces a connection when its name is added again, so two
// objects must not share one.
std::atomic<int> connectionCounter{0};

const QString kSqlite = QStringLiteral("QSQLITE");
const QString kPostgres = QStringLiteral("QPSQL");
// A writer waits this long for another tool's transaction to end.
constexpr int kBusyTimeoutMs = 10000;
// An unreachable server is given up after this many seconds.
constexpr int kConnectTimeoutS = 3;
// The advisory lock the schema is made under on a server.
constexpr int kSchemaLockKey = 170017;

// Only the self-numbering id is spelled differently for the two databases. The UNIQUE on
// record_key is what the ON CONFLICT in add relies on.
QString recordTable(const QString& driver) {
    const QString id = driver == kPostgres ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                                           : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS calibration_record (%1, "
               "record_key TEXT NOT NULL UNIQUE, recorded_at TEXT NOT NULL, bench TEXT NOT NULL, "
               "action TEXT NOT NULL, model TEXT NOT NULL, serial_number TEXT NOT NULL, "
               "processor_date TEXT NOT NULL, pending INTEGER NOT NULL DEFAULT 0)")
        .arg(id);
}

// The primary key allows one value per position of a record. On PostgreSQL record_id is BIGINT to
// match the BIGSERIAL id.
QString valueTable(const QString& driver) {
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS calibration_value ("
               "record_id %1 NOT NULL REFERENCES calibration_record(id), position INTEGER NOT NULL, "
               "name TEXT NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (record_id, position))")
        .arg(driver == kPostgres ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER"));
}

// An empty text, never NULL (the columns are NOT NULL).
QVariant text(const QString& s) {
    // Qt binds a null QString as SQL NULL, which these columns would refuse.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Ends in an open WHERE that select completes. The join yields one row per value, with the
// record's columns repeated. select reads the columns by number, 0 to 9, so a change of their
// order must be followed there.
const char* const kSelectColumns =
    "SELECT r.id, r.record_key, r.recorded_at, r.bench, r.action, r.model, r.serial_number, "
    "r.processor_date, v.position, v.value FROM calibration_record r "
    "JOIN calibration_value v ON v.record_id = r.id WHERE ";

}  // namespace

HistoryDatabase::HistoryDatabase(QString driver, QString description)
    : connection_(QStringLiteral("t17k-history-%1").arg(++connectionCounter)),
      driver_(std::move(driver)),
      description_(std::move(description)) {}

// The source gives up its connection name, so its destructor returns early and does not remove the
// connection the new object now uses.
HistoryDatabase::HistoryDatabase(HistoryDatabase&& other) noexcept
    : connection_(std::exchange(other.connection_, QString())),
      driver_(std::move(other.driver_)),
      description_(std::move(other.description_)),
      schemaReady_(other.schemaReady_) {}

HistoryDatabase::~HistoryDatabase() {
    if (connection_.isEmpty()) return;
    // close keeps its QSqlDatabase handle in its own scope; removeDatabase expects that no handle
    // or query still uses the connection.
    close();
    QSqlDatabase::removeDatabase(connection_);
}

HistoryDatabase HistoryDatabase::sqliteFile(const QString& path) {
    HistoryDatabase h(kSqlite, path);
    QSqlDatabase db = QSqlDatabase::addDatabase(kSqlite, h.connection_);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    return h;
}

HistoryDatabase HistoryDatabase::postgresServer(const HistorySettings& s) {
    HistoryDatabase h(kPostgres,
                      QStringLiteral("PostgreSQL %1:%2/%3").arg(s.host, QString::number(s.port), s.database));
    QSqlDatabase db = QSqlDatabase::addDatabase(kPostgres, h.connection_);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setDatabaseName(s.database);
    db.setUserName(s.user);
    // The server's notices ("relation ... already exists, skipping") are no
    // news for the user.
    db.setConnectOptions(
        QStringLiteral("connect_timeout=%1;options=-cclient_min_messages=warning").arg(kConnectTimeoutS));
    return h;
}

QString HistoryDatabase::description() const {
    return description_;
}

void HistoryDatabase::close() {
    if (connection_.isEmpty()) return;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isOpen()) db.close();
    schemaReady_ = false;
}

Result<> HistoryDatabase::open() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.isValid()) return Failure{QStringLiteral("нет драйвера базы данных %1").arg(driver_)};
    if (!db.isOpen() && !db.open()) {
        schemaReady_ = false;
        return Failure{driver_ == kPostgres ? QStringLiteral("нет связи с сервером (%1)").arg(description_)
                                            : QStringLiteral("не удается открыть файл %1").arg(description_)};
    }
    // Done once per connection. When createSchema fails, the flag stays false and the next open
    // tries again, even if the connection itself is still open.
    if (!schemaReady_) {
        if (auto made = createSchema(); !made) return made;
        schemaReady_ = true;
    }
    return {};
}

// The journal mode stays with the file. Switching takes the file to itself
// for a moment and, unlike a write, does not wait for another tool: try
// again for as long as a write would wait.
bool HistoryDatabase::switchToWal(QSqlQuery& q) {
    // The first try comes before the deadline is looked at; after that the calling thread is
    // blocked for up to about ten seconds, in naps of 20 ms.
    QDeadlineTimer deadline(kBusyTimeoutMs);
    for (;;) {
        if (q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
}

QString HistoryDatabase::beginWrite() const {
    // SQLite: take the write lock at once, so that a second tool waits for it
    // (busy time-out) instead of failing when it wants to write half-way.
    return driver_ == kSqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

Result<> HistoryDatabase::createSchema() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // Must come before BEGIN: SQLite cannot switch to WAL inside a transaction.
    if (driver_ == kSqlite && !switchToWal(q))
        return Failure{QStringLiteral("не удается открыть файл %1").arg(description_)};
    // Two benches starting at once: one makes the tables and the version
    // row, the other waits for it (SQLite's write lock, a PostgreSQL advisory
    // lock) and then finds them made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The chain stops at the first statement that fails, and all of it is one transaction, so
        // a failed attempt leaves no partial schema. The advisory lock is taken on PostgreSQL only
        // and ends with the transaction. The version row goes only into an empty table, so a
        // number already stored is kept.
        const bool made =
            q.exec(beginWrite()) &&
            (driver_ != kPostgres ||
             q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey))) &&
            q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) &&
            q.exec(recordTable(driver_)) && q.exec(valueTable(driver_)) &&
            q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS calibration_record_serial ON "
                                  "calibration_record (serial_number)")) &&
            q.exec(QStringLiteral("INSERT INTO schema_version (version) SELECT %1 WHERE NOT EXISTS "
                                  "(SELECT 1 FROM schema_version)")
                       .arg(kHistorySchemaVersion)) &&
            q.exec(QStringLiteral("COMMIT"));
        if (made) break;
        // Ends the failed transaction before the second attempt; PostgreSQL would refuse further
        // statements in it.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        if (attempt == 1)
            return Failure{QStringLiteral("не удается создать таблицы истории (%1)").arg(description_)};
    }
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !q.next())
        return Failure{QStringLiteral("не удается прочитать версию истории (%1)").arg(description_)};
    const int version = q.value(0).toInt();
    // With kHistorySchemaVersion at 1, a stored 1 passes and a stored 2 is refused.
    if (version > kHistorySchemaVersion)
        return Failure{QStringLiteral("история %1 записана более новой версией программы (схема %2)")
                           .arg(description_, QString::number(version))};
    return {};
}

Result<> HistoryDatabase::add(const CalibrationRecord& record, bool pending) {
    if (auto opened = open(); !opened) return opened;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // Failures from BEGIN to COMMIT leave through here, so that no part of the record stays. close
    // also resets schemaReady_, so the next open checks the schema again.
    const auto fail = [&] {
        if (db.isOpen()) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        close();  // a broken connection is made afresh next time
        return Result<>(Failure{QStringLiteral("запись не сохранена (%1)").arg(description_)});
    };
    if (!q.exec(beginWrite())) return fail();
    // RETURNING yields a row only when the insert took place. For a known key there is none: the
    // values are skipped and the call still succeeds, which lets a hand-over be repeated.
    q.prepare(QStringLiteral(
        "INSERT INTO calibration_record (record_key, recorded_at, bench, action, model, serial_number, "
        "processor_date, pending) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (record_key) DO NOTHING "
        "RETURNING id"));
    for (const QVariant& v : {text(record.key), text(record.recordedAt), text(record.bench),
                              text(record.action), text(record.model), text(record.serialNumber),
                              text(record.processorDate), QVariant(pending ? 1 : 0)})
        q.addBindValue(v);
    if (!q.exec()) return fail();
    if (q.next()) {
        const QVariant id = q.value(0);
        q.finish();
        QSqlQuery values(db);
        values.prepare(QStringLiteral(
            "INSERT INTO calibration_value (record_id, position, name, value) VALUES (?, ?, ?, ?)"));
        // Positions count from 1. After each exec, addBindValue starts again at the first
        // placeholder, so one prepared statement serves the whole loop.
        for (int position = 1; position <= kParameterCount; ++position) {
            values.addBindValue(id);
            values.addBindValue(position);
            values.addBindValue(historyValueName(position));
            values.addBindValue(static_cast<int>(record.values[position]));
            if (!values.exec()) return fail();
        }
    }
    // SQLite can refuse the COMMIT while the RETURNING statement is still active, also when it
    // gave no row.
    q.finish();
    if (!QSqlQuery(db).exec(QStringLiteral("COMMIT"))) return fail();
    return {};
}

Result<CalibrationRecords> HistoryDatabase::select(const QString& condition, const QString& value) {
    if (auto opened = open(); !opened) return Failure{opened.error()};
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Ordering by id after the time keeps the rows of one record together even when two records
    // share a time stamp; the grouping below depends on this.
    q.prepare(QString::fromLatin1(kSelectColumns) + condition +
              QStringLiteral(" ORDER BY r.recorded_at DESC, r.id DESC, v.position"));
    // A null value means that the condition has no placeholder, as in pendingRecords. recordsOf
    // therefore turns a null serial number into an empty text that is not null.
    if (!value.isNull()) q.addBindValue(value);
    if (!q.exec()) {
        close();
        return Failure{QStringLiteral("история не прочитана (%1)").arg(description_)};
    }
    CalibrationRecords records;
    // Generated ids start at 1, so -1 matches no row and the first row opens a record.
    qlonglong currentId = -1;
    while (q.next()) {
        const qlonglong id = q.value(0).toLongLong();
        // A new id opens a record, and further rows with that id only add values: two records of
        // 34 values arrive as 68 rows and become two entries.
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
        const int position = q.value(8).toInt();
        // A position outside the block is skipped instead of being written past its end. lowByte
        // keeps the value within a byte: 300 would become 44.
        if (isValidPosition(position)) records.back().values[position] = lowByte(q.value(9).toLongLong());
    }
    return records;
}

Result<CalibrationRecords> HistoryDatabase::recordsOf(const QString& serialNumber) {
    return select(QStringLiteral("r.serial_number = ?"),
                  serialNumber.isNull() ? QStringLiteral("") : serialNumber);
}

Result<CalibrationRecords> HistoryDatabase::pendingRecords() {
    return select(QStringLiteral("r.pending = 1"), QString());
}

// Only the pending mark goes; the record itself stays in the file. A key that is not there changes
// no row and still counts as success.
Result<> HistoryDatabase::markHandedOver(const QString& key) {
    if (auto opened = open(); !opened) return opened;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("UPDATE calibration_record SET pending = 0 WHERE record_key = ?"));
    q.addBindValue(key);
    if (!q.exec()) return Failure{QStringLiteral("запись не отмечена как переданная (%1)").arg(description_)};
    return {};
}

}  // namespace tuner
