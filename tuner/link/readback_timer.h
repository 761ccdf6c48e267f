#pragma once
// Timer1: schedules the DAC read-back after a command. A command sets phase 2
// and starts it; the first tick (800 ms) moves to phase 3 with 700 ms, the
// next tick stops it and runs the read-back, about 1.5 s after the command.

#include <QTimer>
#include <functional>

namespace tuner {

class ReadbackTimer {
public:
    enum Phase : int { Idle = 0, CommandSent = 2, ReadbackDue = 3 };
    static constexpr int kFirstIntervalMs = 800;
    static constexpr int kSecondIntervalMs = 700;

    explicit ReadbackTimer(std::function<void()> readback);

    QTimer& timer() { return timer_; }
    int phase() const { return phase_; }
    void setPhase(int phase) { phase_ = phase; }

    // After a command: phase 2, start.
    void startAfterCommand();
    // Starts without touching the phase.
    void start();
    // A pending read-back is dropped (the line is going away).
    void cancel();
    bool isActive() const { return timer_.isActive(); }

    void tick();

private:
    QTimer timer_;
    int phase_ = Idle;
    std::function<void()> readback_;
};

}  // namespace tuner
