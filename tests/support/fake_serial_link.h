#pragma once
// A serial line inside the test's own process: no device, no thread, no
// clock of the wall. Time on the line passes only while the program waits for
// a byte, so a peer's byte that comes later than the program waits for it is
// missed, as on a real line, in no time at all. Beside the pseudo-terminal
// tests (the virtual station on a real line) it lets every exchange run
// against the ways a line goes wrong.

#include "common/serial_link.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <vector>

namespace vstation {
class Responder;
}

enum class FakeLineMode {
    Silent,        // opens; nothing ever comes back
    Error,         // the device does not open
    Garbage,       // from the first byte sent on, noise without end
    ShortGarbage,  // the first byte sent is answered by a few bytes of noise, then nothing
    Late,          // the peer answers, but every byte later than any wait of the programs
    Scripted,      // the peer answers
};

// The peer's answer to one byte the program sent, and how long after it the
// answer's first byte comes.
struct FakeAnswer {
    std::vector<std::uint8_t> bytes;
    int delayMs = 0;
};
using FakePeer = std::function<FakeAnswer(std::uint8_t sent)>;

// The station's side of the virtual station as the peer: the responder takes
// every byte as the station takes it and answers as it answers.
FakePeer responderPeer(vstation::Responder& responder);
// A peer that answers every byte with the byte itself.
FakePeer echoPeer();

class FakeSerialLink : public SerialLink {
public:
    explicit FakeSerialLink(FakeLineMode mode, FakePeer peer = {}, std::uint32_t seed = 1);

    bool open(const QString& device, const SerialSettings& settings) override;
    void close() override;
    bool isOpen() const override { return open_; }
    QString error() const override { return error_; }
    bool sendByte(std::uint8_t byte) override;
    bool byteWaiting() override;
    std::optional<std::uint8_t> takeByte() override;
    std::optional<std::uint8_t> waitByte(int timeoutMs) override;
    void discardInput() override;
    void discardOutput() override {}
    bool flush(int) override { return open_; }

    // The line drops (an adapter pulled out) once this many bytes were sent.
    void breakAfterSent(int count) { breakAfter_ = count; }

    // What the program did to the line.
    const std::vector<std::uint8_t>& sent() const { return sent_; }
    int opens() const { return opens_; }
    int closes() const { return closes_; }
    QString device() const { return device_; }
    // Milliseconds the program waited on the line in all.
    long long waitedMs() const { return now_; }

private:
    struct Arrival {
        long long atMs;
        std::uint8_t byte;
    };
    void answer(std::uint8_t sent);
    void drop(const QString& why);

    FakeLineMode mode_;
    FakePeer peer_;
    std::mt19937 noise_;
    std::deque<Arrival> incoming_;
    std::vector<std::uint8_t> sent_;
    long long now_ = 0;
    int breakAfter_ = -1;
    int opens_ = 0;
    int closes_ = 0;
    bool open_ = false;
    QString device_;
    QString error_;
};

// A fake line of the mode: the station's peer for Scripted and Late.
std::unique_ptr<FakeSerialLink> makeFakeSerialLink(FakeLineMode mode, FakePeer peer = {});

// "silent", "error", ... for test names.
const char* fakeLineModeName(FakeLineMode mode);
