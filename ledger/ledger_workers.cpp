/*
 * Runs the ledger's database work on two worker threads and reports back through calls queued to
 * the application's thread. LocalStore commits records one by one; ServerHandover sends them on,
 * lists stations and keeps the back-off state. Both make their connections on first use and drop
 * them in shutDown(), so their methods have to be called on the worker's own thread.
 */
#include "ledger/ledger_workers.h"

#include "ledger/workshop_ledger.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>

namespace ledger {

// Runs `call` with the ledger on the window's thread; dropped if the ledger is
// gone (a worker left in a hung server call outlives it).
template <class Call>
static void onFront(const QPointer<WorkshopLedger>& front, Call call) {
    // Queued on the application object, not on the ledger: this worker may outlive the ledger, and
    // the pointer is tested only when the call runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [front, call = std::move(call)] {
            if (front) call(front.data());
        },
        Qt::QueuedConnection);
}

LocalStore::LocalStore(LedgerSettings settings, WorkshopLedger* front)
    : settings_(std::move(settings)), front_(front) {}

LedgerDatabase& LocalStore::database() {
    // Not made in the constructor, which runs before the move to the worker thread: the connection
    // would belong to the wrong thread.
    if (!database_)
        database_ = std::make_unique<LedgerDatabase>(LedgerDatabase::sqliteFile(settings_.localPath));
    return *database_;
}

template <class Record>
void LocalStore::storeRecord(const Record& record) {
    const Result<> added = database().add(record, true);
    const QString key = record.key;
    if (!added) {
        // True for the first failure of a run only; recordRefused still goes out for each record,
        // and the next success arms the notice again.
        const bool say = !std::exchange(failing_, true);
        const QString message = kHistoryUnavailablePrefix + added.error();
        onFront(front_, [key, message, say](WorkshopLedger* front) {
            emit front->recordRefused(key, message);
            if (say) emit front->notice(message);
        });
        return;
    }
    failing_ = false;
    onFront(front_, [key](WorkshopLedger* front) { emit front->recorded(key); });
}

void LocalStore::store(const CalibrationRecord& record) {
    storeRecord(record);
}

void LocalStore::store(const ProgrammingRecord& record) {
    storeRecord(record);
}

void LocalStore::shutDown() {
    database_.reset();
}

ServerHandover::ServerHandover(LedgerSettings settings, WorkshopLedger* front)
    : settings_(std::move(settings)), front_(front) {}

LedgerSync& ServerHandover::sync() {
    // The timer too has to be made on the worker's thread. wake() and tryNow() call sync() first
    // because retry_ is null until then.
    if (!sync_) {
        sync_ = std::make_unique<LedgerSync>(settings_);
        retry_ = new QTimer(this);
        retry_->setSingleShot(true);
        connect(retry_, &QTimer::timeout, this, [this] {
            waitingOut_ = false;
            attempt();
        });
    }
    return *sync_;
}

void ServerHandover::reportState(bool reachable) {
    ServerState state;
    state.configured = sync().hasServer();
    state.tried = true;
    state.reachable = reachable;
    state.encrypted = reachable && sync().server() != nullptr && sync().server()->encrypted();
    const auto pending = sync().pendingCount();
    // A count that cannot be read is shown as 0.
    state.pending = pending ? *pending : 0;
    onFront(front_, [state](WorkshopLedger* front) { front->setServerState(state); });
}

void ServerHandover::attempt() {
    if (!sync().hasServer()) {
        reportState(false);
        return;
    }
    const Result<int> sent = sync().handOver();
    if (sent) {
        outage_ = false;
        retryMs_ = kFirstRetryMs;
        reportState(true);
        const int count = *sent;
        onFront(front_, [count](WorkshopLedger* front) { emit front->handOverTried(true, count); });
        return;
    }
    if (!std::exchange(outage_, true)) {
        const QString message =
            kHistoryUnavailablePrefix + keptLocallyText(sent.error(), sync().local().description());
        onFront(front_, [message](WorkshopLedger* front) { emit front->notice(message); });
    }
    reportState(false);
    onFront(front_, [](WorkshopLedger* front) { emit front->handOverTried(false, 0); });
    waitingOut_ = true;
    retry_->start(retryMs_);
    // The waits run 10, 20, 40, 80 and 160 s, then stay at 300 s, where 320 is cut to the limit.
    retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
}

void ServerHandover::start() {
    const auto pending = sync().pendingCount();
    if (sync().hasServer() && pending && *pending > 0) attempt();
}

void ServerHandover::wake() {
    (void)sync();
    // A try made now would cut the back-off short; the record goes with the timer's try.
    if (!waitingOut_) attempt();
}

void ServerHandover::tryNow() {
    (void)sync();
    // Without this a running timer would fire a second try after this one.
    retry_->stop();
    waitingOut_ = false;
    retryMs_ = kFirstRetryMs;
    attempt();
}

void ServerHandover::listStation(const QString& serialNumber) {
    Result<StationReading> reading = Failure{};
    if (sync().hasServer() && waitingOut_) {
        // The server failed a moment ago: this bench's records now, not after
        // another time-out.
        auto records = sync().local().stationOf(serialNumber);
        reading = records ? Result<StationReading>(StationReading{
                                std::move(*records),
                                QStringLiteral("сервер не отвечает, показаны записи этого стенда")})
                          : Result<StationReading>(Failure{records.error()});
    } else {
        reading = sync().readStation(serialNumber);
        if (sync().hasServer()) {
            const bool reachable = reading && reading->notice.isEmpty();
            // A successful read ends the outage, but a failed one does not begin it: its reason
            // goes out with the list, and the notice is left to the next failed attempt().
            outage_ = outage_ && !reachable;
            reportState(reachable);
        }
    }
    StationRecords records = reading ? reading->records : StationRecords{};
    const QString note = reading ? reading->notice : reading.error();
    onFront(front_, [serialNumber, records, note](WorkshopLedger* front) {
        emit front->stationListed(serialNumber, records, note);
    });
}

void ServerHandover::shutDown() {
    if (retry_) retry_->stop();
    sync_.reset();
}

}  // namespace ledger
