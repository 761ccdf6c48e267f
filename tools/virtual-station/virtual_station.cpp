/*
 * Plays the station's end of a serial line on a pseudo-terminal. A background thread runs serve(),
 * which polls the line, passes what it reads to handleByte() and writes answers back. handleByte()
 * applies the faults, asks the responders for a reply and queues its bytes in pending_ with due
 * times; serve() sends them once due. The public accessors and the thread share the log, queue,
 * faults and responders under mutex_. start() loads the state before the line opens and the thread
 * begins; stop() joins the thread before it closes the descriptors and saves.
 */
#include "virtual_station.h"

#include "tuner_responder.h"

#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace vstation {

using Clock = std::chrono::steady_clock;

std::chrono::nanoseconds byteTime() {
    // 10 bits at 1200 baud give 10,000,000,000 / 1200 = 8,333,333 ns. Multiplying first keeps the
    // precision, and the LL keeps the product from overflowing an int.
    return std::chrono::nanoseconds(1'000'000'000LL * kBitsPerByte / kLineBaud);
}

namespace {
constexpr auto kSpinAhead = std::chrono::microseconds(300);
constexpr auto kSpinAfterSending = std::chrono::milliseconds(2);

// Waits until the deadline the way the serving thread does: ppoll with the
// time left, waking early and spinning for the rest.
void waitUntil(Clock::time_point due) {
    // With 8.33 ms to go, the first ppoll sleeps about 8.03 ms. After that left is not positive, t
    // stays zero and ppoll returns at once, so the loop spins through the last 300 µs. A signal
    // that ends the sleep early only causes another round.
    for (;;) {
        const auto left = due - Clock::now() - kSpinAhead;
        if (due <= Clock::now()) return;
        timespec t{};
        if (left > std::chrono::nanoseconds(0))
            t = {static_cast<time_t>(left.count() / 1'000'000'000),
                 static_cast<long>(left.count() % 1'000'000'000)};
        ::ppoll(nullptr, 0, &t, nullptr);
    }
}
}  // namespace

// Each deadline is added to the previous deadline, not to the time of waking, so one late wake-up
// does not shift the following slots. 34 slots therefore take at least 283.3 ms, and anything
// above that is this machine's lateness. The timer slack set here stays with the calling thread.
std::chrono::nanoseconds measurePacing(int byteSlots) {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    const auto start = Clock::now();
    auto due = start;
    for (int i = 0; i < byteSlots; ++i) {
        due += byteTime();
        waitUntil(due);
    }
    return Clock::now() - start;
}

VirtualStation::VirtualStation(StationOptions options) : options_(std::move(options)) {
    // The raw pointer is taken before ownership moves into responders_, and stays null when the
    // side is switched off, so users of programmer_ check it first.
    if (options_.programmerSide) {
        auto programmer = std::make_unique<ProgrammerResponder>();
        programmer_ = programmer.get();
        responders_.add(std::move(programmer));
    }
    if (options_.tunerSide) {
        auto tuner = std::make_unique<TunerResponder>();
        tuner_ = tuner.get();
        responders_.add(std::move(tuner));
    }
}

// A std::thread that is still joinable when destroyed ends the process, so the thread is joined
// here. This also saves the state file if the station was still running.
VirtualStation::~VirtualStation() {
    stop();
}

Result<> VirtualStation::start() {
    if (running()) return {};
    if (!options_.statePath.isEmpty() && QFileInfo::exists(options_.statePath)) {
        const auto doc = loadIniFile(options_.statePath);
        if (!doc) return Failure{doc.error()};
        loadStateDocument(*doc);
    } else {
        loadStateDocument(IniDocument());
    }
    if (auto opened = line_.open(options_.linkPath); !opened) return opened;
    // The pipe exists to wake serve() out of ppoll when stop() is called. If it cannot be made,
    // the line must be closed here, because stop() does nothing without a running thread.
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        line_.close();
        return Failure{QStringLiteral("pipe failed")};
    }
    // An earlier stop() leaves the flag set, and serve() would then return at once, so it is
    // cleared before the thread exists.
    stopping_ = false;
    thread_ = std::thread([this] { serve(); });
    return {};
}

void VirtualStation::stop() {
    if (!running()) return;
    // The flag is set before the pipe is written, so the woken thread finds it set.
    stopping_ = true;
    const char c = 1;
    (void)!::write(wakeFds_[1], &c, 1);
    // Must not be called with mutex_ held: serve() may need the lock to finish its round. The
    // descriptors are closed only after the join, so the thread never polls a closed one.
    thread_.join();
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
    wakeFds_[0] = wakeFds_[1] = -1;
    line_.close();
    // A state file that cannot be written is the caller's to report: it saves again.
    if (!options_.statePath.isEmpty()) (void)saveState();
}

QString VirtualStation::slavePath() const {
    std::lock_guard lock(mutex_);
    return line_.slavePath();
}

void VirtualStation::setFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
    // The fault counters restart with each new set of faults, so stopAfter and dropAfter count
    // from this call and not from the start of the station.
    receivedCount_ = 0;
    sinceDropCount_ = 0;
    if (programmer_) {
        programmer_->setBadImageCount(faults.badImage);
        programmer_->setCorruptByte(faults.corrupt);
    }
}

Faults VirtualStation::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

std::vector<std::uint8_t> VirtualStation::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::uint8_t> VirtualStation::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

// Empties the logs only. The fault counters are separate and keep counting.
void VirtualStation::clearLog() {
    std::lock_guard lock(mutex_);
    received_.clear();
    sent_.clear();
}

StationMemory VirtualStation::memory() const {
    std::lock_guard lock(mutex_);
    return programmer_ ? programmer_->memory() : defaultStationMemory();
}

void VirtualStation::setMemory(const StationMemory& memory) {
    std::lock_guard lock(mutex_);
    if (programmer_) programmer_->setMemory(memory);
}

void VirtualStation::setReadStreamOverride(std::optional<std::vector<std::uint8_t>> stream) {
    std::lock_guard lock(mutex_);
    if (programmer_) programmer_->setReadStreamOverride(std::move(stream));
}

int VirtualStation::completedWrites() const {
    std::lock_guard lock(mutex_);
    return programmer_ ? programmer_->completedWrites() : 0;
}

void VirtualStation::loadStateDocument(const IniDocument& state) {
    std::lock_guard lock(mutex_);
    for (const auto& r : responders_.all()) r->loadState(state);
}

Result<> VirtualStation::saveState() const {
    if (options_.statePath.isEmpty()) return {};
    IniDocument doc;
    // The document starts from the existing file, so that entries the responders do not touch are
    // carried over. File access stays outside the lock and does not hold up the serving thread.
    if (QFileInfo::exists(options_.statePath))
        if (auto old = loadIniFile(options_.statePath)) doc = *old;
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : responders_.all()) r->saveState(doc);
    }
    return saveIniFile(options_.statePath, doc);
}

void VirtualStation::dropLine() {
    line_.hangUp();
    // Answers still queued belong to the broken connection and must not appear on the next one.
    // receivedCount_ is left alone, so stopAfter counts across drops while dropAfter begins again.
    pending_.clear();
    responders_.reset();
    sinceDropCount_ = 0;
    ++drops_;
    // A line that cannot be opened again stays down, as a dead line does.
    (void)line_.open(options_.linkPath);
}

// Runs on the serving thread with mutex_ already held; the mutex is not recursive, so nothing
// called from here may lock it again.
void VirtualStation::handleByte(std::uint8_t byte, Clock::time_point arrived) {
    received_.push_back(byte);
    ++receivedCount_;
    ++sinceDropCount_;
    lastByte_ = arrived;
    // With dropAfter 3, three bytes are handled and the fourth drops the line without an answer. A
    // negative value turns the fault off.
    if (faults_.dropAfter >= 0 && sinceDropCount_ > faults_.dropAfter) {
        dropLine();
        return;
    }
    if (faults_.silent || (faults_.stopAfter >= 0 && receivedCount_ > faults_.stopAfter)) return;
    // Unknown commands are looked up only between exchanges. Inside one, the same value is data
    // and must reach the responder.
    if (!responders_.busy() && std::find(faults_.unknownCommands.begin(), faults_.unknownCommands.end(),
                                         byte) != faults_.unknownCommands.end())
        return;

    const auto t = options_.paced ? byteTime() : std::chrono::nanoseconds(0);
    // Bytes taken in one read share the same arrival time, so rxFree_ spaces them out: three bytes
    // read at 0 ms on an idle line end at 8.33, 16.67 and 25 ms.
    const auto rxEnd = std::max(arrived, rxFree_) + t;  // the byte's own time on the line
    if (options_.paced) rxFree_ = rxEnd;

    const auto reply = responders_.onByte(byte);
    if (!reply) return;
    // The delay is applied once, before the first reply byte; the rest follow back to back.
    auto start = rxEnd + std::chrono::milliseconds(reply->delayMs + faults_.lateMs);
    for (const std::uint8_t b : reply->bytes) {
        // A reply waits until the previous one has left the line. Each byte is due at the end of
        // its own time slot, so the first goes out one byte time after start.
        const auto begin = std::max(start, options_.paced ? txFree_ : start);
        const auto due = begin + t;
        if (options_.paced) txFree_ = due;
        start = due;
        pending_.push_back({due, b});
    }
}

void VirtualStation::serve() {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);  // byte times need sub-millisecond wake-ups
    std::vector<std::uint8_t> out;
    // Set when a write took fewer bytes than were due. ppoll then also watches for POLLOUT,
    // instead of waking for the front entry, whose time has already passed.
    bool outputBlocked = false;
    while (!stopping_) {
        int master;
        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        {
            // The lock covers only the calculation of the timeout, so other threads can use the
            // station while this one sleeps in ppoll.
            std::lock_guard lock(mutex_);
            master = line_.masterFd();
            std::optional<Clock::time_point> wake;
            if (!pending_.empty() && !outputBlocked)
                wake = pending_.front().due;
            else if (responders_.busy())
                wake = lastByte_ + std::chrono::milliseconds(kExchangeIdleResetMs);
            const auto now = Clock::now();
            // Paced, the thread wakes a little early and spins to the deadline,
            // and spins for a while after sending so that the program's next
            // byte is seen when it comes: sleeping CPUs wake too slowly for
            // the byte times to hold otherwise.
            if (options_.paced && wake) wake = *wake - kSpinAhead;
            if (options_.paced && now - lastSent_ < kSpinAfterSending) wake = now;
            if (wake) {
                // Clamped at zero because ppoll rejects a negative timeout with an error, which
                // would end the loop.
                const auto left = std::max(std::chrono::nanoseconds(0), *wake - now);
                timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
                timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
                timeoutPtr = &timeout;
            }
        }
        pollfd fds[2] = {{wakeFds_[0], POLLIN, 0},
                         {master, static_cast<short>(POLLIN | (outputBlocked ? POLLOUT : 0)), 0}};
        // While the line is down only the wake pipe is polled, and fds[1].revents keeps its
        // initial 0.
        const int n = ::ppoll(fds, master >= 0 ? 2 : 1, timeoutPtr, nullptr);
        if (n < 0 && errno != EINTR) break;
        if (stopping_) break;

        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        if (fds[1].revents & POLLOUT) outputBlocked = false;
        if (master >= 0 && (fds[1].revents & POLLIN)) {
            std::uint8_t buffer[512];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            for (ssize_t i = 0; i < got; ++i) {
                handleByte(buffer[i], now);
                if (line_.masterFd() != master) break;  // the line dropped
            }
        }
        if (master >= 0 && (fds[1].revents & (POLLHUP | POLLERR)) && !(fds[1].revents & POLLIN)) {
            // Cannot happen while our own slave is open; do not spin if it does.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        out.clear();
        std::size_t due = 0;
        while (due < pending_.size() && pending_[due].due <= now) out.push_back(pending_[due++].byte);
        if (!out.empty() && line_.masterFd() >= 0) {
            // Only the bytes the terminal accepted are logged and removed; the others stay at the
            // front of pending_ in order.
            const ssize_t written = ::write(line_.masterFd(), out.data(), out.size());
            const std::size_t done = written > 0 ? static_cast<std::size_t>(written) : 0;
            sent_.insert(sent_.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(done));
            if (done > 0) lastSent_ = Clock::now();
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
            outputBlocked = done < out.size();  // the program is not reading: wait for room
        }
        // The idle time counts from the last received byte, so an answer still being sent must
        // hold off the reset.
        if (pending_.empty() && responders_.busy() &&
            now - lastByte_ >= std::chrono::milliseconds(kExchangeIdleResetMs))
            responders_.reset();
    }
}

}  // namespace vstation
