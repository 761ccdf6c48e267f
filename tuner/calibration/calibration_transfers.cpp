/*
 * Prepares calibration bytes for sending and turns received bytes into block values or display
 * text. An outgoing block is built as a copy, so the caller's hidden positions keep their values,
 * while received bytes are written straight into the caller's block. Nothing here touches the line
 * or keeps state.
 */
#include "tuner/calibration/calibration_transfers.h"

#include "common/hex_byte.h"

#include <algorithm>

namespace tuner {
namespace {

QString twoDigits(std::uint8_t value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::array<std::uint8_t, kParameterCount> blockWriteBytes(const ParameterBlock& block) {
    std::array<std::uint8_t, kParameterCount> bytes = block.values;
    // Positions count from 1 and the array from 0, so positions 13..17 clear indexes 12..16.
    for (int position = kFirstHiddenPosition; position <= kLastHiddenPosition; ++position)
        bytes[static_cast<std::size_t>(position - 1)] = 0;
    return bytes;
}

bool blockWriteStopsOnMissing(BlockWriteKind kind, int replyIndex, int headerLength) {
    if (kind == BlockWriteKind::WriteAll) return true;
    // Reply 0 and the block's own replies may stay out here; with 8 header bytes, replies 1..7
    // stop the write.
    return replyIndex >= 1 && replyIndex < headerLength;
}

void storeReadAll(std::span<const std::uint8_t> received, ParameterBlock& block) {
    // Bounds both sides: bytes past the 34th are dropped, and an empty span changes nothing.
    const std::size_t count = std::min<std::size_t>(received.size(), kParameterCount);
    for (std::size_t i = 0; i < count; ++i) block[static_cast<int>(i) + 1] = received[i];
}

QString serialNumberText(std::span<const std::uint8_t, kSerialByteCount> bytes) {
    QString text;
    for (auto b : bytes) text += HexByte(b);
    return text;
}

QString processorDateCaption(std::span<const std::uint8_t, kDateByteCount> bytes) {
    return QStringLiteral("Дата: ") + processorDateText(bytes);
}

QString processorDateText(std::span<const std::uint8_t, kDateByteCount> bytes) {
    return twoDigits(bytes[0]) + QLatin1Char('.') + twoDigits(bytes[1]) + QLatin1Char('.') +
           twoDigits(bytes[2]) + twoDigits(bytes[3]);
}

}  // namespace tuner
