// The tuning tool's reply handling on whatever the station sends back: the
// probe, the readings (DAC values, REFL/FORW, model, serial number, date), the
// read-all and both kinds of block write. The line is a double in this process
// that answers with the input's bytes in order, then falls silent (or, when
// the first byte is odd, drops). What must hold: every exchange ends; nothing
// is taken beyond what was asked; what comes back is what the station sent.

#include "tuner/calibration/calibration_transfers.h"
#include "tuner/link/station_readings.h"
#include "tuner/link/tuner_link.h"

#include "fuzz/fuzz_input.h"

#include <QThread>

// The tool's rests between commands are real sleeps; here they take no time,
// so that the fuzzer spends its time on the replies.
void QThread::msleep(unsigned long) {}
void QThread::usleep(unsigned long) {}

namespace {

class ReplayLine : public SerialLink {
public:
    ReplayLine(QByteArray replies, bool dropsAtEnd) : replies_(std::move(replies)), dropsAtEnd_(dropsAtEnd) {}
    bool open(const QString&, const SerialSettings&) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    QString error() const override { return QStringLiteral("replay line"); }
    bool sendByte(std::uint8_t) override { return open_; }
    bool byteWaiting() override { return open_ && next_ < replies_.size(); }
    std::optional<std::uint8_t> takeByte() override {
        if (!byteWaiting()) return std::nullopt;
        return static_cast<std::uint8_t>(replies_[next_++]);
    }
    std::optional<std::uint8_t> waitByte(int) override {
        if (auto byte = takeByte()) return byte;
        if (dropsAtEnd_) open_ = false;
        return std::nullopt;
    }
    void discardInput() override {}
    void discardOutput() override {}
    bool flush(int) override { return open_; }

    qsizetype taken() const { return next_; }

private:
    QByteArray replies_;
    qsizetype next_ = 0;
    bool dropsAtEnd_;
    bool open_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool dropsAtEnd = data[0] & 1;
    const QByteArray replies = fuzz::bytes(data + 1, size - 1);
    ReplayLine* line = nullptr;
    tuner::TunerLink link([&] {
        auto made = std::make_unique<ReplayLine>(replies, dropsAtEnd);
        line = made.get();
        return made;
    });
    int lost = 0;
    link.setReplyLostHandler([&] { ++lost; });
    link.SetUpPort();

    (void)link.probe();
    if (const auto dac = tuner::DacReadback(link))
        fuzz::require(tuner::dacReadbackLines(*dac).size() == 3, "the DAC readback shows three lines");
    if (const auto power = tuner::readReflForw(link)) (void)tuner::reflForwText(*power);

    const auto model = link.run(tuner::modelQuerySequence(), {}, tuner::TunerLink::stopAtFirstMissing);
    fuzz::require(model.replies.size() <= 4, "the model query awaits four replies at most");

    std::array<std::uint8_t, tuner::kSerialByteCount> serial{};
    for (std::uint8_t i = 1; i <= tuner::kSerialByteCount; ++i) {
        const std::uint8_t argument[] = {i};
        const auto r = link.run(tuner::serialByteSequence(), argument, tuner::TunerLink::stopAtFirstMissing);
        if (r.completed) serial[i - 1] = r.replies[2];
    }
    (void)tuner::serialNumberText(serial);

    const auto date = link.run(tuner::processorDateSequence(), {}, tuner::TunerLink::stopAtFirstMissing);
    fuzz::require(date.received.size() <= tuner::kDateByteCount, "the date is four bytes at most");
    if (date.completed) {
        std::array<std::uint8_t, tuner::kDateByteCount> bytes{};
        std::copy(date.received.begin(), date.received.end(), bytes.begin());
        (void)tuner::processorDateCaption(bytes);
    }

    const qsizetype before = line->taken();
    const auto all = link.run(tuner::readAllSequence(), {}, tuner::TunerLink::stopAtFirstMissing);
    fuzz::require(all.received.size() <= tuner::kReadAllByteCount, "a read-all takes 34 bytes at most");
    fuzz::require(all.received == replies.mid(before, all.received.size()),
                  "a read-all keeps the bytes as sent");
    tuner::ParameterBlock block;
    const auto* received = reinterpret_cast<const std::uint8_t*>(all.received.constData());
    tuner::storeReadAll({received, static_cast<std::size_t>(all.received.size())}, block);

    for (const auto kind : {tuner::BlockWriteKind::WriteAll, tuner::BlockWriteKind::RewriteColumn}) {
        const auto bytes = tuner::blockWriteBytes(block);
        const auto r =
            link.run(tuner::blockWriteSequence(tuner::kDefaultBlockWriteHeader, tuner::kParameterCount),
                     bytes, [kind](int reply) { return tuner::blockWriteStopsOnMissing(kind, reply); });
        fuzz::require(r.replies.size() == r.replied.size(), "every awaited reply is noted");
        fuzz::require(r.replies.size() <= 8 + tuner::kParameterCount,
                      "a block write awaits 42 replies at most");
    }
    link.disconnect();
    fuzz::require(!link.isOpen(), "a disconnect closes the line");
    return 0;
}
