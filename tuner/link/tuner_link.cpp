#include "tuner_link.h"

#include <QThread>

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
    if (!port_->open(device, settings)) {
        if (error) *error = port_->error();
        return false;
    }
    return true;
}

bool TunerLink::isOpen() const {
    return port_ && port_->isOpen();
}

void TunerLink::closePort() {
    if (isOpen()) port_->close();
}

bool TunerLink::sendByte(std::uint8_t byte) {
    return isOpen() && port_->sendByte(byte);
}

bool TunerLink::probe() {
    if (!sendByte(kProbeByte)) return false;
    return port_->waitByte(kProbeWaitMs).has_value();
}

void TunerLink::disconnect() {
    if (isOpen()) {
        sendByte(kDisconnectByte);
        port_->flush(kDisconnectPauseMs);
        pause(kDisconnectPauseMs);
    }
    closePort();
}

void TunerLink::sendControl(ControlCommand command) {
    sendByte(controlCommandByte(command));
    pause(kControlPauseMs);
}

bool TunerLink::AwaitReply() {
    replyFlag_ = false;
    std::optional<std::uint8_t> byte;
    if (isOpen()) byte = port_->waitByte(kReplyWaitMs);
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
        const auto byte = port_->waitByte(kByteStreamWaitMs);
        if (!byte) break;
        bytes.append(static_cast<char>(*byte));
    }
    return bytes;
}

void TunerLink::pause(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

TunerLink::Result TunerLink::run(const LinkSequence& sequence, std::span<const std::uint8_t> arguments,
                                 const StopRule& stopOnMissing) {
    Result result;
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
                    if (stopOnMissing(index)) return result;
                }
                break;
            }
            case LinkStep::Kind::Pause:
                pause(step.value);
                break;
            case LinkStep::Kind::Receive: {
                const QByteArray bytes = receiveBytes(step.value);
                result.received += bytes;
                if (bytes.size() < step.value) return result;
                break;
            }
            case LinkStep::Kind::DiscardBuffers:
                if (isOpen()) {
                    port_->discardInput();
                    port_->discardOutput();
                }
                break;
        }
    }
    result.completed = true;
    return result;
}

}  // namespace tuner
