/*
 * Plays a list of link steps in order, collecting received bytes and counting missing replies. It
 * blocks the calling thread during pauses and waits. A run ends early on a missing reply marked
 * Stop or on a receive timeout, and the result then keeps what came before.
 */
#include "sequence_runner.h"

#include "common/serial_link.h"

#include <QThread>

namespace tuner {

SequenceRunner::SequenceRunner(SerialLink& link, std::function<void()> onMissingReply)
    : link_(link), onMissingReply_(std::move(onMissingReply)) {}

SequenceResult SequenceRunner::run(std::span<const LinkStep> steps) {
    SequenceResult result;
    for (const auto& step : steps) {
        switch (step.op) {
        case LinkOp::Send:
            link_.sendByte(static_cast<std::uint8_t>(step.value));
            break;
        case LinkOp::Pause:
            QThread::msleep(static_cast<unsigned long>(step.value));
            break;
        case LinkOp::DiscardBuffers:
            link_.discardInput();
            link_.discardOutput();
            break;
        case LinkOp::AwaitReply: {
            const auto byte = link_.waitByte(kReplyWaitMs);
            if (byte) lastReply_ = *byte;
            // A kept step adds a value even without a reply, repeating the last one: 7 and then
            // silence gives 7, 7. Later values thus keep their places.
            if (step.keep) result.values.push_back(lastReply_);
            if (!byte) {
                ++result.missingReplies;
                // Called before the stop decision, so a reply that ends the run is reported too.
                if (onMissingReply_) onMissingReply_();
                if (step.onMissing == OnMissing::Stop) {
                    result.stopped = true;
                    return result;
                }
            }
            break;
        }
        case LinkOp::Receive:
            for (int i = 0; i < step.value; ++i) {
                // The wait applies to each byte separately. A timeout here neither counts as a
                // missing reply nor calls the callback.
                const auto byte = link_.waitByte(kReceiveByteWaitMs);
                if (!byte) {
                    result.receiveTimedOut = true;
                    result.stopped = true;
                    return result;
                }
                result.values.push_back(*byte);
            }
            break;
        }
    }
    return result;
}

}  // namespace tuner
