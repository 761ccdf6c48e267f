#pragma once
// A station on a pseudo-terminal, run in a background thread: the programs'
// serial link opens linkPath() as if it were a serial port. Bytes are paced at
// the line rate (1200 baud, 8N1: 10 bits, about 8,33 ms a byte) in both
// directions unless the station runs unpaced.
//
// Its knowledge of the bytes is its own on purpose and does not come from
// programmer/station/: it is the tests' oracle for the programmer's byte
// orders (README.md). Keep the two apart.

#include "programmer_responder.h"
#include "pty_line.h"
#include "responder.h"
#include "responder_set.h"
#include "station_faults.h"
#include "station_memory.h"
#include "tuner_responder.h"

#include "common/ini_document.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vstation {

inline constexpr int kLineBaud = 1200;
inline constexpr int kBitsPerByte = 10;  // start, 8 data, stop
// A busy responder is reset when no byte came for this long (the programs'
// longest pause inside an exchange is well below it).
inline constexpr int kExchangeIdleResetMs = 600;

std::chrono::nanoseconds byteTime();

// How long the station's own pacing takes for byteSlots byte times in a row
// (the same waits the serving thread makes), measured: the line's limit as
// this machine keeps it.
std::chrono::nanoseconds measurePacing(int byteSlots);

class TunerSide;

struct StationOptions {
    QString linkPath;   // required
    QString statePath;  // empty: nothing kept between runs
    bool paced = true;
    bool programmerSide = true;
    bool tunerSide = true;
};

class VirtualStation {
public:
    explicit VirtualStation(StationOptions options);
    ~VirtualStation();
    VirtualStation(const VirtualStation&) = delete;
    VirtualStation& operator=(const VirtualStation&) = delete;

    // Loads the state file (a missing one starts from the default station),
    // opens the line and serves in a background thread.
    Result<> start();
    // Ends serving, removes the link and saves the state file.
    void stop();
    bool running() const { return thread_.joinable(); }

    QString linkPath() const { return options_.linkPath; }
    QString slavePath() const;
    bool paced() const { return options_.paced; }

    void setFaults(const Faults& faults);
    Faults faults() const;

    // Every byte received since the start (or the last clearLog), in order,
    // and every byte sent.
    std::vector<std::uint8_t> received() const;
    std::vector<std::uint8_t> sent() const;
    void clearLog();
    int lineDrops() const { return drops_; }

    // The programmer side's memory (the default station when there is none).
    StationMemory memory() const;
    void setMemory(const StationMemory& memory);
    void setReadStreamOverride(std::optional<std::vector<std::uint8_t>> stream);
    int completedWrites() const;

    // The whole state from a document of the state file.
    void loadStateDocument(const IniDocument& state);
    Result<> saveState() const;

    // Runs f with the responders locked (for sides other than the programmer's).
    template <class F>
    void withResponders(F&& f) {
        std::lock_guard lock(mutex_);
        f(responders_.all());
    }
    // Runs f on the tuning side (a TunerResponder&) under the station's lock,
    // so that a test may change it while the station serves; f's result is
    // returned. The station must have a tuning side.
    template <class F>
    decltype(auto) withTunerSide(F&& f) {
        std::lock_guard lock(mutex_);
        return f(*tuner_);
    }
    TunerSide tunerSide();

private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        std::uint8_t byte;
    };
    void serve();
    void handleByte(std::uint8_t byte, std::chrono::steady_clock::time_point arrived);
    void dropLine();

    StationOptions options_;
    mutable std::mutex mutex_;
    ResponderSet responders_;
    ProgrammerResponder* programmer_ = nullptr;
    TunerResponder* tuner_ = nullptr;
    Faults faults_;
    std::vector<std::uint8_t> received_;
    std::vector<std::uint8_t> sent_;
    std::vector<Pending> pending_;
    std::chrono::steady_clock::time_point rxFree_{};
    std::chrono::steady_clock::time_point txFree_{};
    std::chrono::steady_clock::time_point lastByte_{};
    std::chrono::steady_clock::time_point lastSent_{};
    long long receivedCount_ = 0;     // for stop-after
    long long sinceDropCount_ = 0;    // for drop-after
    std::atomic<int> drops_{0};
    PtyLine line_;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The tuning side of a station, each call under the station's lock.
class TunerSide {
public:
    explicit TunerSide(VirtualStation& station) : station_(station) {}
    TunerState state() const { return station_.withTunerSide([](TunerResponder& t) { return t.state(); }); }
    void setState(const TunerState& state) { station_.withTunerSide([&](TunerResponder& t) { t.setState(state); }); }
    TunerHeader header() const { return station_.withTunerSide([](TunerResponder& t) { return t.header(); }); }
    void setHeader(const TunerHeader& header) { station_.withTunerSide([&](TunerResponder& t) { t.setHeader(header); }); }
    std::optional<std::uint8_t> valueAt(std::uint8_t address) const {
        return station_.withTunerSide([&](TunerResponder& t) { return t.valueAt(address); });
    }
    int completedBlockWrites() const { return station_.withTunerSide([](TunerResponder& t) { return t.completedBlockWrites(); }); }
    int parameterWrites() const { return station_.withTunerSide([](TunerResponder& t) { return t.parameterWrites(); }); }

private:
    VirtualStation& station_;
};

inline TunerSide VirtualStation::tunerSide() { return TunerSide(*this); }

}  // namespace vstation
