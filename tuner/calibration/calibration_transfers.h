#pragma once
// What goes out and what comes back when calibration values, the serial
// number and the processor date cross the line. The byte sequences themselves
// are in tuner/link/link_commands.h; this is what to feed them and how to read
// their answers.

#include "tuner/calibration/block_write_header.h"
#include "tuner/calibration/parameter_block.h"

#include <QString>
#include <span>

namespace tuner {

inline constexpr int kSerialByteCount = 3;
inline constexpr int kDateByteCount = 4;
// "Чтение" rests this long between the block and the model query.
inline constexpr int kReadAllModelPauseMs = 200;

inline const QString kReadAllCaption = QStringLiteral("Чтение");
inline const QString kReadAllTimeoutCaption = QStringLiteral("Нет чтения");
// The serial-number field after a read that did not get all its bytes.
inline const QString kNoAnswerText = QStringLiteral("нет ответа");
inline const QString kProcessorDateCaption = QStringLiteral("Дата Процессора");
inline const QString kDateNoAnswerMessage = QStringLiteral("Нет соединения с радиостанцией...");

enum class BlockWriteKind {
    WriteAll,       // "Запись": the first missing reply stops
    RewriteColumn,  // "Переписать ряд": only a missing reply to header bytes 2..8 stops
};

// The 34 block bytes as they go out; positions 13..17 always as 0.
std::array<std::uint8_t, kParameterCount> blockWriteBytes(const ParameterBlock& block);

// Whether a missing reply ends a block write: replyIndex counts the replies
// from 0, the header's first (header replies 0..7, then the block's 8..41).
bool blockWriteStopsOnMissing(BlockWriteKind kind, int replyIndex,
                              int headerLength = static_cast<int>(kDefaultBlockWriteHeader.size()));

// The received bytes of a read-all into positions 1.. in order (at most 34);
// a short read keeps what came.
void storeReadAll(std::span<const std::uint8_t> received, ParameterBlock& block);

// Serial bytes 18, 52, 171 -> "1234AB".
QString serialNumberText(std::span<const std::uint8_t, kSerialByteCount> bytes);
// Date bytes 19, 6, 20, 4 -> "Дата: 19.06.2004"; a byte below 10 gets a
// leading 0, one of 100 or more keeps all its digits.
QString processorDateCaption(std::span<const std::uint8_t, kDateByteCount> bytes);
// The same date without "Дата: ", as the history keeps it ("19.06.2004").
QString processorDateText(std::span<const std::uint8_t, kDateByteCount> bytes);

}  // namespace tuner
