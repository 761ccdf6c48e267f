/*
 * Uses one repeating QTimer for a two-step delay: the first tick only changes the interval, the
 * second stops the timer and calls the read-back.
 */
#include "tuner/link/readback_timer.h"

namespace tuner {

ReadbackTimer::ReadbackTimer(std::function<void()> readback) : readback_(std::move(readback)) {
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setInterval(kFirstIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void ReadbackTimer::startAfterCommand() {
    phase_ = CommandSent;
    start();
}

void ReadbackTimer::start() {
    timer_.start();
}

void ReadbackTimer::cancel() {
    timer_.stop();
    timer_.setInterval(kFirstIntervalMs);
}

void ReadbackTimer::tick() {
    switch (phase_) {
        case CommandSent:
            timer_.setInterval(kSecondIntervalMs);
            phase_ = ReadbackDue;
            break;
        case ReadbackDue:
            // The phase stays at ReadbackDue, so a plain start() afterwards waits one 800 ms tick
            // and reads back.
            timer_.stop();
            timer_.setInterval(kFirstIntervalMs);
            if (readback_) readback_();
            break;
        default:
            break;
    }
}

}  // namespace tuner
