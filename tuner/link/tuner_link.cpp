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

bool TunerLink::OpenPort(int portNumber, QString* error) {
    SetUpPort();
    if (port_->isOpen()) port_->close();
    const QString device = devicePathForPort(portNumber);
    if (device.isEmpty()) {
        if (error) *error = QStringLiteral("Порт COM%1 не найден").arg(portNumber);
        return false;
    }
    SerialSettings settings;  // 1200 baud, 8N1, buffers of 100 bytes
    opened_ = false;
    if (!port_->open(device, settings)) {
        if (error) *error = port_->error();
        return false;
    }
    opened_ = true;
    return true;
}

bool TunerLink::isOpen() const {
    return port_ && port_->isOpen();
}

void TunerLink::closePort() {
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
    return isOpen() && port_->sendByte(byte);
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
    if (!sent && lineLost()) {
        if (lineLost_) lineLost_();
        return false;
    }
    pause(kControlPauseMs);
    return sent;
}

bool TunerLink::AwaitReply() {
    replyFlag_ = false;
    std::optional<std::uint8_t> byte;
    byte = waitByte(kReplyWaitMs);
    if (byte) {
        lastReply_ = *byte;
        replyFlag_ = true;
        return true;
    }
    if (replyLost_) replyLost_();
    return false;
}

QByteArray TunerLink::receiveBytes(int count) {
    QByteArray bytes;
    while (bytes.size() < count && isOpen()) {
        const auto byte = waitByte(kByteStreamWaitMs);
        if (!byte) break;
        bytes.append(static_cast<char>(*byte));
    }
    return bytes;
}

namespace {
// Without an idle handler a wait is one call; with one, slices this long.
constexpr int kIdleSliceMs = 20;
}  // namespace

void TunerLink::pause(int ms) {
    if (!idle_) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(deadline.remainingTime(), kIdleSliceMs)));
        idle_();
    }
}

std::optional<std::uint8_t> TunerLink::waitByte(int timeoutMs) {
    if (!isOpen()) return std::nullopt;
    if (!idle_) return port_->waitByte(timeoutMs);
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int slice = static_cast<int>(std::min<qint64>(deadline.remainingTime(), kIdleSliceMs));
        if (auto byte = port_->waitByte(slice)) return byte;
        if (!isOpen() || deadline.hasExpired()) return std::nullopt;
        idle_();
        if (!isOpen()) return std::nullopt;
    }
}

TunerLink::Result TunerLink::run(const LinkSequence& sequence, std::span<const std::uint8_t> arguments,
                                 const StopRule& stopOnMissing) {
    Result result;
    const auto stopped = [&] {
        result.lineLost = lineLost();
        if (result.lineLost && lineLost_) lineLost_();
        return result;
    };
    discardPending();
    for (const LinkStep& step : sequence) {
        switch (step.kind) {
            case LinkStep::Kind::Send:
                sendByte(static_cast<std::uint8_t>(step.value));
                break;
            case LinkStep::Kind::SendArgument:
                sendByte(arguments[static_cast<std::size_t>(step.value)]);
                break;
            case LinkStep::Kind::Reply: {
                const int index = static_cast<int>(result.replies.size());
                const bool came = AwaitReply();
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
    result.completed = !lineLost();
    return stopped();
}

}  // namespace tuner
