#include "programmer/fleet/fleet_write.h"

#include "common/serial_link.h"
#include "programmer/fleet/fleet_presence.h"
#include "programmer/link/cancellable_pause.h"

#include <QElapsedTimer>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

namespace {

constexpr int kIdleMs = 100;

struct Message {
    enum Kind { Finished, Waiting, Connected, PortEnded } kind;
    int port = 0;
    FleetStationEnd end;
    FleetWait wait = FleetWait::RemoveStation;
};

// What the ports and the caller's thread share, under one lock.
class FleetBoard {
public:
    explicit FleetBoard(std::size_t ports) : jobs_(ports), stop_(ports, false) {}

    // Notified under the lock: once the caller's thread sees a port's last
    // message, that port touches the board no more.
    void post(Message m) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(m));
        changed_.notify_all();
    }
    std::optional<Message> nextMessage(int waitMs) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !messages_.empty(); });
        if (messages_.empty()) return std::nullopt;
        Message m = std::move(messages_.front());
        messages_.pop_front();
        return m;
    }

    void give(int port, std::optional<FleetJob> job) {
        std::lock_guard lock(mutex_);
        if (job)
            jobs_[static_cast<std::size_t>(port)] = std::move(job);
        else
            stop_[static_cast<std::size_t>(port)] = true;
        changed_.notify_all();
    }
    // The port's next job; nothing when it is to stop.
    std::optional<FleetJob> awaitJob(int port) {
        const auto p = static_cast<std::size_t>(port);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return jobs_[p].has_value() || stop_[p]; });
        if (stop_[p]) return std::nullopt;
        std::optional<FleetJob> job = std::move(jobs_[p]);
        jobs_[p].reset();
        return job;
    }

    void markWritten(const QString& serial) {
        std::lock_guard lock(mutex_);
        written_.insert(serial);
    }
    bool written(const QString& serial) const {
        std::lock_guard lock(mutex_);
        return written_.count(serial) > 0;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Message> messages_;
    std::vector<std::optional<FleetJob>> jobs_;
    std::vector<bool> stop_;
    std::set<QString> written_;
};

// Through the caller's thread, so that a wait is never shown before the end
// of the station it follows.
void tell(FleetBoard& board, int port, FleetWait wait) {
    Message m{Message::Waiting, port, {}, wait};
    board.post(std::move(m));
}

// Waits until the port's station was changed: it stopped answering, and then
// a station not yet written answers. Returns that station's read, which
// told whose it is and serves as its backup; nothing when cancel was set.
// readClock is started as that read begins.
std::optional<ReadResult> awaitNewStation(int port, const FleetPort& where, StationProtocol& protocol,
                                          FleetBoard& board, const FleetOptions& options,
                                          const std::atomic<bool>* cancel, QElapsedTimer& readClock) {
    PresenceProbe presence(where.device);
    bool gone = false;
    tell(board, port, FleetWait::RemoveStation);
    while (!transferCancelled(cancel)) {
        const bool answers = presence.answers(cancel);
        if (transferCancelled(cancel)) break;
        if (!answers) {
            if (!gone) tell(board, port, FleetWait::ConnectStation);
            gone = true;
        } else if (gone) {
            tell(board, port, FleetWait::ReadingSerial);
            presence.close();
            readClock.start();
            ReadResult read = protocol.read({}, cancel);
            if (!serialOfRead(read).isEmpty()) {
                if (!board.written(serialOfRead(read))) return read;
                tell(board, port, FleetWait::SameStation);
                gone = false;
            }
        }
        if (!transferPause(options.presencePauseMs, cancel)) break;
    }
    return std::nullopt;
}

void servePort(int port, const FleetPort& where, FleetBoard& board, const FleetHandlers& h,
               const FleetOptions& options, const std::atomic<bool>* cancel,
               const StationProtocolFactory& factory) {
    // The link is made on the thread that uses it.
    const std::unique_ptr<StationProtocol> protocol = factory(where.device);
    const TransferEvents events = h.stationEvents ? h.stationEvents(port) : TransferEvents{};
    std::optional<ReadResult> identified;  // the read that found the port's next station
    QElapsedTimer readClock;               // started with that read
    while (std::optional<FleetJob> job = board.awaitJob(port)) {
        const bool wholeRead = identified && identified->end == TransferEnd::Done;
        QElapsedTimer clock = readClock;  // a station's time counts from its first read
        if (!wholeRead) clock.start();
        FleetStationEnd end;
        end.port = port;
        end.identifier = job->identifier;
        end.outcome =
            writeStationSafely(*protocol, job->image, events, cancel, wholeRead ? &*identified : nullptr);
        end.seconds = clock.nsecsElapsed() / 1e9;
        if (end.outcome.ok) board.markWritten(end.outcome.serial);
        board.post({Message::Finished, port, std::move(end)});
        if (!options.repeat) break;
        identified = awaitNewStation(port, where, *protocol, board, options, cancel, readClock);
        if (!identified) break;
        board.post({Message::Connected, port, {}});
    }
    board.post({Message::PortEnded, port, {}});
}

}  // namespace

void writeFleet(const std::vector<FleetPort>& ports, const FleetHandlers& handlers,
                const FleetOptions& options, const std::atomic<bool>* cancel,
                const StationProtocolFactory& factory) {
    FleetBoard board(ports.size());
    // QThreads: the serial port needs Qt's own threads for its notifiers.
    std::vector<std::unique_ptr<QThread>> threads;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        threads.emplace_back(QThread::create(
            [&, i] { servePort(static_cast<int>(i), ports[i], board, handlers, options, cancel, factory); }));
        threads.back()->start();
    }

    int running = 0;
    // A station whose job cannot be made is done at once, and its port with it.
    auto start = [&](int port) {
        Result<FleetJob> job = handlers.prepare(port);
        if (job) {
            ++running;
            board.give(port, std::move(job).value());
            return;
        }
        FleetStationEnd end;
        end.port = port;
        end.outcome.failure = job.error();
        if (handlers.finished) handlers.finished(end);
        board.give(port, std::nullopt);
    };
    for (std::size_t i = 0; i < ports.size(); ++i) start(static_cast<int>(i));

    std::size_t active = ports.size();
    while (active > 0) {
        std::optional<Message> m = board.nextMessage(kIdleMs);
        if (handlers.idle) handlers.idle();
        if (!m) continue;
        switch (m->kind) {
            case Message::Finished:
                --running;
                if (handlers.finished) handlers.finished(m->end);
                if (running == 0 && handlers.batchEnded) handlers.batchEnded();
                break;
            case Message::Waiting:
                if (handlers.waiting) handlers.waiting(m->port, m->wait);
                break;
            case Message::Connected:
                if (transferCancelled(cancel))
                    board.give(m->port, std::nullopt);
                else
                    start(m->port);
                break;
            case Message::PortEnded:
                --active;
                break;
        }
    }
    for (const auto& t : threads) t->wait();
}
