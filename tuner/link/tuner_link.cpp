/*
 * Drives the serial port byte by byte and plays command sequences on it. run() is the centre: it
 * drops pending bytes, then takes the steps in order through sendByte, AwaitReply, receiveBytes
 * and pause, which block the calling thread. Two flags carry state between calls: opened_ tells a
 * lost line from a port closed on purpose, and settleBeforeSending_ makes the next send wait out
 * late answers after a time-out.
 */
#include "tuner/link/tuner_link.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace tuner {

TunerLink::TunerLink(Factory factory) : factory_(std::move(factory)) {}

TunerLink::~TunerLink() = default;

void TunerLink::SetUpPort() {
    if (!port_) port_ = factory_();
}

Result<> TunerLink::OpenPort(int portNumber) {
    SetUpPort();
    if (port_->isOpen()) port_->close();
    const QString device = devicePathForPort(portNumber);
    if (device.isEmpty()) return Failure{QStringLiteral("Порт COM%1 не найден").arg(portNumber)};
    SerialSettings settings;  // 1200 baud, 8N1, buffers of 100 bytes
    opened_ = false;
    if (!port_->open(device, settings)) return Failure{port_->error()};
    opened_ = true;
    settleBeforeSending_ = false;  // the open drops what the driver held
    return {};
}

bool TunerLink::isOpen() const {
    return port_ && port_->isOpen();
}

void TunerLink::closePort() {
    // Cleared before closing, so that lineLost() does not take this close for a broken line.
    opened_ = false;
    if (isOpen()) port_->close();
}

bool TunerLink::lineLost() const {
    return opened_ && !isOpen();
}

void TunerLink::discardPending() {
    if (!isOpen()) return;
    port_->discardInput();
    port_->discardOutput();
}

bool TunerLink::sendByte(std::uint8_t byte) {
    if (!isOpen()) return false;
    if (settleBeforeSending_) {
        settleBeforeSending_ = false;
        // A line that never falls quiet (noise) is given up on after a while.
        const QDeadlineTimer giveUp(kLineQuietLimitMs);
        // Asks the port directly, since the member waitByte() would set the settle flag again on
        // the very silence hoped for here. Each byte that arrives is dropped and starts a new 100
        // ms wait.
        while (isOpen() && !giveUp.hasExpired() && !cancelled() && port_->waitByte(kLineQuietMs)) {
        }
        if (!isOpen()) return false;
    }
    return port_->sendByte(byte);
}

bool TunerLink::probe() {
    discardPending();
    if (!sendByte(kProbeByte)) return false;
    return waitByte(kProbeWaitMs).has_value();
}

void TunerLink::disconnect() {
    if (isOpen()) {
        sendByte(kDisconnectByte);
        port_->flush(kDisconnectPauseMs);
        pause(kDisconnectPauseMs);
    }
    closePort();
}

bool TunerLink::sendControl(ControlCommand command) {
    discardPending();
    const bool sent = sendByte(controlCommandByte(command));
    // A port that was never opened also fails to send, but lineLost() is false then and the
    // handler stays silent.
    if (!sent && lineLost()) {
        if (lineLost_) lineLost_();
        return false;
    }
    pause(kControlPauseMs);
    return sent;
}

bool TunerLink::AwaitReply() {
    replyFlag_ = false;
    if (const auto byte = waitByte(kReplyWaitMs)) {
        lastReply_ = *byte;
        replyFlag_ = true;
        return true;
    }
    // After "Отключиться" nobody is left to read the box.
    if (replyLost_ && !cancelled()) replyLost_();
    return false;
}

QByteArray TunerLink::receiveBytes(int count) {
    QByteArray bytes;
    // The result may be shorter than count, and the caller has to compare. Eight bytes can take up
    // to about 1.6 s, as each has its own deadline.
    while (bytes.size() < count && isOpen()) {
        const auto byte = waitByte(kByteStreamWaitMs);
        if (!byte) break;
        bytes.append(static_cast<char>(*byte));
    }
    return bytes;
}

namespace {
// A rest looks at the cancel check this often.
constexpr int kCancelSliceMs = 10;
}  // namespace

void TunerLink::pause(int ms) {
    // Without a cancel check there is nothing to look at, so the rest is slept in one go.
    // Otherwise 25 ms becomes slices of about 10, 10 and 5.
    if (!cancelled_) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !cancelled())
        QThread::msleep(
            static_cast<unsigned long>(std::min<qint64>(deadline.remainingTime(), kCancelSliceMs)));
}

std::optional<std::uint8_t> TunerLink::waitByte(int timeoutMs) {
    if (!isOpen()) return std::nullopt;
    auto byte = port_->waitByte(timeoutMs);
    // The answer may still be on its way, so the next sendByte() has to clear the line first.
    if (!byte) settleBeforeSending_ = true;
    return byte;
}

TunerLink::Result TunerLink::run(const LinkSequence& sequence, std::span<const std::uint8_t> arguments,
                                 const StopRule& stopOnMissing) {
    Result result;
    // Every way out of the sequence passes through here once, so a lost line is reported at most
    // once per run.
    const auto stopped = [&] {
        result.lineLost = lineLost();
        if (result.lineLost && lineLost_) lineLost_();
        return result;
    };
    discardPending();
    for (const LinkStep& step : sequence) {
        const bool sends = step.kind == LinkStep::Kind::Send || step.kind == LinkStep::Kind::SendArgument;
        if (sends && cancelled()) {
            result.cancelled = true;
            return stopped();
        }
        switch (step.kind) {
            case LinkStep::Kind::Send:
                // A failed send is not looked at here: the next Reply or Receive step, or the
                // check at the end, notices the gone line.
                sendByte(static_cast<std::uint8_t>(step.value));
                break;
            case LinkStep::Kind::SendArgument:
                // The caller's arguments must reach the highest index that the sequence names.
                sendByte(arguments[static_cast<std::size_t>(step.value)]);
                break;
            case LinkStep::Kind::Reply: {
                const int index = static_cast<int>(result.replies.size());
                const bool came = AwaitReply();
                // Pushed even when no reply came, so that indexes keep matching the reply steps.
                // The entry is then an older byte, and replied tells the two apart.
                result.replies.push_back(lastReply_);
                result.replied.push_back(came);
                if (!came) {
                    ++result.missingReplies;
                    if (lineLost() || stopOnMissing(index)) return stopped();
                }
                break;
            }
            case LinkStep::Kind::Pause:
                pause(step.value);
                break;
            case LinkStep::Kind::Receive: {
                const QByteArray bytes = receiveBytes(step.value);
                result.received += bytes;
                if (bytes.size() < step.value) return stopped();
                break;
            }
        }
    }
    // With a rule that never stops, a run can complete and still have missing replies, so callers
    // that need each one must look at missingReplies too.
    result.completed = !lineLost();
    return stopped();
}

}  // namespace tuner
