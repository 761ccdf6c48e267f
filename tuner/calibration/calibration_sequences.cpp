/*
 * Builds the station exchanges as lists of steps and interprets the bytes they bring back. Nothing
 * is sent here: whoever runs a list carries out its steps in order and decides at each missing
 * reply by the step's onMissing. The steps marked keep give the result values. sequenceTraffic()
 * walks the same lists to count bytes and pauses.
 */
#include "calibration_sequences.h"

#include "common/hex_byte.h"

#include <algorithm>

namespace tuner {
namespace {

LinkStep send(int byte) { return {LinkOp::Send, byte}; }
LinkStep reply(OnMissing onMissing = OnMissing::Stop, bool keep = false) {
    return {LinkOp::AwaitReply, 0, onMissing, keep};
}

QString twoDigits(std::uint8_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

std::vector<LinkStep> blockWriteSequence(const BlockWriteHeader& header, const ParameterBlock& block,
                                         BlockWriteKind kind) {
    const bool rewrite = kind == BlockWriteKind::RewriteColumn;
    std::vector<LinkStep> steps;
    // Each byte has a send step and a reply step, so 8 header bytes and 34 positions make 84
    // steps.
    steps.reserve(2 * (header.size() + kParameterCount));
    for (std::size_t i = 0; i < header.size(); ++i) {
        steps.push_back(send(header[i]));
        steps.push_back(reply(rewrite && i == 0 ? OnMissing::GoOn : OnMissing::Stop));
    }
    for (int position = 1; position <= kParameterCount; ++position) {
        // Hidden positions go out as 0 whatever the block holds, but they are still sent: the
        // station assigns values by order, and leaving them out would shift all later ones.
        steps.push_back(send(isHiddenPosition(position) ? 0 : block[position]));
        steps.push_back(reply(rewrite ? OnMissing::GoOn : OnMissing::Stop));
    }
    return steps;
}

std::vector<LinkStep> readAllSequence() {
    // The answer has no framing, and storeReadAll() assigns positions by order alone. A stale byte
    // left in the input buffer would move every value up by one position, hence the discard first.
    return {{LinkOp::DiscardBuffers}, send(kReadAllCommand), {LinkOp::Receive, kParameterCount}};
}

std::vector<LinkStep> modelQuerySequence() {
    const auto goOn = OnMissing::GoOn;
    // Three sends but four replies: the first three are echoes, and only the last, marked keep,
    // carries the model index.
    return {send(kModelQueryCommand), reply(goOn), send(20), reply(goOn), send(97), reply(goOn),
            reply(goOn, true)};
}

std::vector<LinkStep> serialByteSequence(int index) {
    const auto goOn = OnMissing::GoOn;
    // The reply to the index is the serial byte itself and not an echo, so it is the one kept.
    return {send(kSerialByteCommand), reply(goOn), send(0), reply(goOn), send(index), {LinkOp::Pause, 10},
            reply(goOn, true)};
}

std::vector<LinkStep> processorDateSequence() {
    return {send(kProcessorDateCommand), {LinkOp::Receive, kDateByteCount}};
}

std::vector<LinkStep> sendParameterSequence(std::uint8_t address, std::uint8_t value) {
    return {send(kSendParameterCommand), reply(), send(0), reply(), send(address), reply(), send(value),
            reply(OnMissing::GoOn)};
}

void storeReadAll(std::span<const std::uint8_t> received, ParameterBlock& block) {
    // Of 40 received bytes only the first 34 are stored. After a short read of 10, positions 11 to
    // 34 keep their earlier values.
    const std::size_t count = std::min<std::size_t>(received.size(), kParameterCount);
    for (std::size_t i = 0; i < count; ++i) block[static_cast<int>(i) + 1] = received[i];
}

QString serialNumberText(std::span<const std::uint8_t, kSerialByteCount> bytes) {
    QString text;
    for (auto b : bytes) text += HexByte(b);
    return text;
}

QString processorDateCaption(std::span<const std::uint8_t, kDateByteCount> bytes) {
    return QStringLiteral("Дата: ") + twoDigits(bytes[0]) + QLatin1Char('.') + twoDigits(bytes[1]) +
           QLatin1Char('.') + twoDigits(bytes[2]) + twoDigits(bytes[3]);
}

SequenceTraffic sequenceTraffic(std::span<const LinkStep> steps) {
    SequenceTraffic traffic;
    // Assumes every reply arrives, so time-outs add nothing. The serial byte sequence, for
    // example, gives 3 sent, 3 received and a 10 ms pause.
    for (const auto& step : steps) {
        switch (step.op) {
        case LinkOp::Send: ++traffic.sent; break;
        case LinkOp::AwaitReply: ++traffic.received; break;
        case LinkOp::Receive: traffic.received += step.value; break;
        case LinkOp::Pause: traffic.pauseMs += step.value; break;
        case LinkOp::DiscardBuffers: break;
        }
    }
    return traffic;
}

}  // namespace tuner
