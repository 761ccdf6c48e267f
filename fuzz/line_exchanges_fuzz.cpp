// The programmer's exchanges with a station on the fake line, the station's
// side played by the input: the write (each byte acknowledged), the read (the
// general block checked as soon as its count is in, then every record) and
// the presence probe. The first input byte picks the exchange and the line's
// way of going wrong (silent, error, garbage, short garbage, late, or the
// input's answers), the second the channel count of the image written and
// after how many bytes the line drops. For the read, the rest is the stream
// the station sends after 30; for the write and the probe, one byte answers
// each byte sent (0: no answer, 255: an answer too late, else that byte).
// What must hold: every exchange ends, in a state its result names, with the
// line closed; what is sent is a prefix of what the exchange sends; what a
// read takes is what came, and only a whole, sound read changes the plan.

#include "programmer/fleet/fleet_presence.h"
#include "programmer/link/link_transfer.h"
#include "programmer/link/port_search.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/plan/station_read.h"
#include "support/fake_serial_link.h"

#include "fuzz/fuzz_input.h"

#include <QThread>

// The exchanges' rests are real sleeps; the fake line has no wall clock.
void QThread::msleep(unsigned long) {}

namespace {

constexpr FakeLineMode kModes[] = {FakeLineMode::Scripted, FakeLineMode::Scripted, FakeLineMode::Silent,
                                   FakeLineMode::Error,    FakeLineMode::Garbage,  FakeLineMode::ShortGarbage,
                                   FakeLineMode::Late,     FakeLineMode::Scripted};

// The input's answers, one byte of it for each byte sent.
FakePeer byteAnswers(const QByteArray& answers) {
    return [answers, next = qsizetype{0}](std::uint8_t) mutable -> FakeAnswer {
        if (next >= answers.size()) return {};
        const auto a = static_cast<std::uint8_t>(answers[next++]);
        if (a == 0) return {};
        return {{a}, a == 255 ? 1000 : 0};
    };
}

// The whole stream as the answer to the read command.
FakePeer streamAnswer(const QByteArray& stream) {
    return [stream, sent = false](std::uint8_t) mutable -> FakeAnswer {
        if (sent) return {};
        sent = true;
        return {std::vector<std::uint8_t>(stream.begin(), stream.end()), 0};
    };
}

void requireClosed(const FakeSerialLink& line) {
    fuzz::require(!line.isOpen() && line.closes() == line.opens(), "the exchange leaves the line closed");
}

void write(FakeSerialLink& line, int channels) {
    StationImage image{};
    image.ChannelCount = static_cast<std::uint8_t>(channels);
    const std::vector<std::uint8_t> stream = writeStream(image);
    const WriteResult r = writeImage(line, QStringLiteral("/dev/ttyFAKE"), image, {});
    requireClosed(line);
    fuzz::require(r.bytesSent == static_cast<int>(line.sent().size()), "the write counts what it sent");
    fuzz::require(std::equal(line.sent().begin(), line.sent().end(), stream.begin()) &&
                      line.sent().size() <= stream.size(),
                  "the write sends its stream in order");
    switch (r.end) {
        case TransferEnd::Done:
            fuzz::require(
                r.bytesSent == static_cast<int>(stream.size()) && r.bytesAcknowledged == r.bytesSent,
                "a finished write had every byte acknowledged");
            break;
        case TransferEnd::TimedOut:
            fuzz::require(r.bytesSent >= 1 && r.bytesAcknowledged == r.bytesSent - 1,
                          "a write stops at the first acknowledgement missed");
            break;
        case TransferEnd::NotOpened:
            fuzz::require(r.bytesSent == 0 && !r.message.isEmpty(), "a port that did not open says why");
            break;
        default:
            fuzz::fail("a write ends done, timed out or not opened");
    }
}

// came: what the station sent; none for a line of noise.
void read(FakeSerialLink& line, const std::optional<QByteArray>& came) {
    const ReadResult r = readImage(line, QStringLiteral("/dev/ttyFAKE"), {});
    requireClosed(line);
    fuzz::require(line.sent().size() <= 1 && (line.sent().empty() || line.sent()[0] == kReadCommand),
                  "a read sends 30 alone");
    fuzz::require(r.received >= 0 && r.received <= kReadGeneralSize + kRecordSize * 99,
                  "a read takes 28 general bytes and 99 records at most");
    if (came) fuzz::require(r.received <= came->size(), "a read takes no byte that did not come");
    if (r.complete)
        fuzz::require(r.received == readStreamSize(r.image.ChannelCount),
                      "a whole read is the general block and every record the station holds");
    fuzz::require(r.complete == (r.end == TransferEnd::Done), "only a finished read is complete");
    fuzz::require(!r.sized || r.received >= kReadGeneralSize, "a sized read has its general block");
    if (r.end == TransferEnd::Refused) fuzz::require(!r.message.isEmpty(), "a refused read says why");

    ProgrammerState state;
    const ReadApplied applied = applyReadResult(r, state);
    fuzz::require(applied.changed == r.complete, "only a whole read changes the plan");
    if (!applied.changed)
        fuzz::require(state.table.rows.empty(), "a read that did not finish leaves the plan alone");
}

void probe(FakeSerialLink& line) {
    {
        PresenceProbe probe(QStringLiteral("/dev/ttyFAKE"), line);
        (void)probe.answers(nullptr);
    }
    requireClosed(line);
    const std::vector<std::uint8_t> probeBytes = {kSearchProbe, kSearchClose};
    // A line that dropped after the 175 gets no 5.
    fuzz::require(line.sent().size() <= probeBytes.size() &&
                      std::equal(line.sent().begin(), line.sent().end(), probeBytes.begin()),
                  "the probe sends 175 and 5");
    fuzz::require(line.opens() == 0 || line.sent().size() == 2 || !line.error().isEmpty(),
                  "only a line that dropped cuts the probe short");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int exchange = data[0] % 3;
    const FakeLineMode mode = kModes[(data[0] >> 2) % std::size(kModes)];
    const int channels = 1 + data[1] % 99;
    const bool drops = data[0] & 0x80;
    const QByteArray rest = fuzz::bytes(data + 2, size - 2);

    FakeSerialLink line(mode, exchange == 1 ? streamAnswer(rest) : byteAnswers(rest), data[1]);
    if (drops) line.breakAfterSent(1 + data[1] % 40);
    switch (exchange) {
        case 0:
            write(line, channels);
            break;
        case 1:
            read(line, mode == FakeLineMode::Scripted || mode == FakeLineMode::Late ? std::optional(rest)
                                                                                    : std::nullopt);
            break;
        default:
            probe(line);
            break;
    }
    return 0;
}
