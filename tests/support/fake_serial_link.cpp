/*
 * Plays a serial line on a counted clock. sendByte records the byte and has answer() queue the
 * peer's bytes with their arrival times; the reading calls hand them out once now_ has reached
 * those times. Only waitByte moves the clock. Garbage mode goes round the queue and draws its
 * noise at the moment of reading.
 */
#include "support/fake_serial_link.h"

#include "tools/virtual-station/responder.h"

namespace {

// Later than the longest wait of any exchange (a read's general byte, 201 ms).
constexpr int kLateMs = 250;
constexpr int kShortGarbageBytes = 7;

}  // namespace

// The peer holds a reference, so the responder must outlive it. A byte that an idle responder does
// not accept gets an empty answer and does not reach onByte.
FakePeer responderPeer(vstation::Responder& responder) {
    return [&responder](std::uint8_t sent) -> FakeAnswer {
        if (!responder.busy() && !responder.accepts(sent)) return {};
        const vstation::Reply reply = responder.onByte(sent);
        return {reply.bytes, reply.delayMs};
    };
}

FakePeer echoPeer() {
    return [](std::uint8_t sent) { return FakeAnswer{{sent}, 0}; };
}

FakeSerialLink::FakeSerialLink(FakeLineMode mode, FakePeer peer, std::uint32_t seed)
    : mode_(mode), peer_(std::move(peer)), noise_(seed) {}

bool FakeSerialLink::open(const QString& device, const SerialSettings&) {
    device_ = device;
    if (mode_ == FakeLineMode::Error) {
        error_ =
            QStringLiteral("Не удалось открыть %1: устройство не найдено (поддельная линия).").arg(device);
        return false;
    }
    ++opens_;
    open_ = true;
    error_.clear();
    return true;
}

void FakeSerialLink::close() {
    if (open_) ++closes_;
    open_ = false;
}

// Counts as a close, and since open_ is then false a later close() does not count a second one.
// Unlike close(), it sets the error and throws away the queued bytes.
void FakeSerialLink::drop(const QString& why) {
    open_ = false;
    ++closes_;
    error_ = why;
    incoming_.clear();
}

bool FakeSerialLink::sendByte(std::uint8_t byte) {
    if (!open_) return false;
    sent_.push_back(byte);
    answer(byte);
    // Checked after the answer, so the drop also discards the reply to the last byte. With
    // breakAfterSent(3) the third call still returns true and the fourth returns false.
    if (breakAfter_ >= 0 && static_cast<int>(sent_.size()) >= breakAfter_)
        drop(QStringLiteral("Линия %1 пропала (поддельная линия).").arg(device_));
    return true;
}

void FakeSerialLink::answer(std::uint8_t sent) {
    auto noise = [&] { return static_cast<std::uint8_t>(noise_() & 0xff); };
    switch (mode_) {
        case FakeLineMode::Silent:
        case FakeLineMode::Error:
            return;
        case FakeLineMode::Garbage:
            return;  // noise comes in waitByte, without end
        case FakeLineMode::ShortGarbage:
            // sendByte has already stored the byte, so a size of 1 means the first one.
            if (sent_.size() == 1)
                for (int i = 0; i < kShortGarbageBytes; ++i) incoming_.push_back({now_, noise()});
            return;
        case FakeLineMode::Late:
        case FakeLineMode::Scripted: {
            if (!peer_) return;
            const FakeAnswer a = peer_(sent);
            // All bytes of one answer share one arrival time: at now_ 100 with a delay of 20 it is
            // 120, or 370 when Late.
            const long long at = now_ + a.delayMs + (mode_ == FakeLineMode::Late ? kLateMs : 0);
            for (const std::uint8_t b : a.bytes) incoming_.push_back({at, b});
            return;
        }
    }
}

bool FakeSerialLink::byteWaiting() {
    if (!open_) return false;
    if (mode_ == FakeLineMode::Garbage && !sent_.empty()) return true;
    return !incoming_.empty() && incoming_.front().atMs <= now_;
}

std::optional<std::uint8_t> FakeSerialLink::takeByte() {
    if (!byteWaiting()) return std::nullopt;
    if (mode_ == FakeLineMode::Garbage) return static_cast<std::uint8_t>(noise_() & 0xff);
    const std::uint8_t byte = incoming_.front().byte;
    incoming_.pop_front();
    return byte;
}

std::optional<std::uint8_t> FakeSerialLink::waitByte(int timeoutMs) {
    if (!open_) return std::nullopt;
    if (auto byte = takeByte()) return byte;
    // The clock jumps to the arrival, not to the end of the timeout. From 0, a byte due at 5
    // leaves now_ at 5; one due at 250 is missed by a wait of 201, stays queued and leaves now_ at
    // 201.
    if (!incoming_.empty() && incoming_.front().atMs <= now_ + timeoutMs) {
        now_ = incoming_.front().atMs;
        return takeByte();
    }
    now_ += timeoutMs;
    return std::nullopt;
}

// Bytes still on their way stay queued and can turn up in a later exchange.
void FakeSerialLink::discardInput() {
    while (!incoming_.empty() && incoming_.front().atMs <= now_) incoming_.pop_front();
}

std::unique_ptr<FakeSerialLink> makeFakeSerialLink(FakeLineMode mode, FakePeer peer) {
    return std::make_unique<FakeSerialLink>(mode, std::move(peer));
}

const char* fakeLineModeName(FakeLineMode mode) {
    switch (mode) {
        case FakeLineMode::Silent:
            return "silent";
        case FakeLineMode::Error:
            return "error";
        case FakeLineMode::Garbage:
            return "garbage";
        case FakeLineMode::ShortGarbage:
            return "short_garbage";
        case FakeLineMode::Late:
            return "late";
        case FakeLineMode::Scripted:
            return "scripted";
    }
    return "?";
}
