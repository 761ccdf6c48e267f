#include "ledger/workshop_ledger.h"

#include <vector>

#include "ledger/ledger_workers.h"

#include <QThread>

namespace ledger {
namespace {
// A server try that hangs at the end is left to the end of the program: the
// records are in the local file already.
constexpr int kServerThreadEndMs = 3000;
}  // namespace

WorkshopLedger::WorkshopLedger(const LedgerSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {
    state_.configured = settings.server;
    localThread_ = new QThread;
    localThread_->setObjectName(QStringLiteral("ledger-local"));
    serverThread_ = new QThread;
    serverThread_->setObjectName(QStringLiteral("ledger-server"));
    local_ = new LocalStore(settings_, this);
    server_ = new ServerHandover(settings_, this);
    local_->moveToThread(localThread_);
    server_->moveToThread(serverThread_);
    localThread_->start();
    serverThread_->start();
    // What waited from earlier sessions (or from before a server was named)
    // goes now.
    QMetaObject::invokeMethod(
        server_, [s = server_] { s->start(); }, Qt::QueuedConnection);
}

WorkshopLedger::~WorkshopLedger() {
    // Records posted so far are committed before the local store goes.
    QMetaObject::invokeMethod(
        local_, [l = local_] { l->shutDown(); }, Qt::BlockingQueuedConnection);
    localThread_->quit();
    localThread_->wait();
    delete local_;
    delete localThread_;

    serverThread_->requestInterruption();
    QMetaObject::invokeMethod(
        server_, [s = server_] { s->shutDown(); }, Qt::QueuedConnection);
    serverThread_->quit();
    if (serverThread_->wait(kServerThreadEndMs)) {
        delete server_;
        delete serverThread_;
        return;
    }
    // The thread is inside a server call that has not timed out: it and its
    // worker stay, held here, until the program ends.
    // (never destroyed: the pointers must outlive the static destructors)
    static auto* keptUntilTheEnd = new std::vector<QObject*>;
    keptUntilTheEnd->push_back(server_);
    keptUntilTheEnd->push_back(serverThread_);
}

// The local store takes calls in the order they were made; what goes on to
// the hand-over goes after the records posted before it are in the file.
namespace {

// Into the local file on its thread, then the hand-over is woken.
template <class Record>
void storeThenHandOver(LocalStore* local, ServerHandover* server, const Record& record) {
    QMetaObject::invokeMethod(
        local,
        [local, server, record] {
            local->store(record);
            QMetaObject::invokeMethod(
                server, [server] { server->wake(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

}  // namespace

void WorkshopLedger::post(const CalibrationRecord& record) {
    storeThenHandOver(local_, server_, record);
}

void WorkshopLedger::post(const ProgrammingRecord& record) {
    storeThenHandOver(local_, server_, record);
}

void WorkshopLedger::requestStation(const QString& serialNumber) {
    QMetaObject::invokeMethod(
        local_,
        [s = server_, serialNumber] {
            QMetaObject::invokeMethod(
                s, [s, serialNumber] { s->listStation(serialNumber); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void WorkshopLedger::handOverNow() {
    QMetaObject::invokeMethod(
        local_,
        [s = server_] {
            QMetaObject::invokeMethod(
                s, [s] { s->tryNow(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void WorkshopLedger::setServerState(const ServerState& state) {
    state_ = state;
    emit serverStateChanged(state_);
}

}  // namespace ledger
