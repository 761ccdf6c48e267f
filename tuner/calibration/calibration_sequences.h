#pragma once
// The byte exchanges that move calibration values, the serial number and the
// processor date, written down as data, and what their answers mean.

#include "block_write_header.h"
#include "parameter_block.h"

#include <QString>
#include <span>
#include <vector>

namespace tuner {

enum class LinkOp {
    Send,            // send byte `value`; nothing awaited
    AwaitReply,      // one reply byte, 250 ms, a message box when it is missing
    Receive,         // `value` bytes, 200 ms for each, no message box
    Pause,           // `value` ms
    DiscardBuffers,  // drop whatever waits in the input and output buffers
};

enum class OnMissing { Stop, GoOn };

struct LinkStep {
    LinkOp op;
    int value = 0;
    OnMissing onMissing = OnMissing::Stop;  // AwaitReply only; a Receive time-out always stops
    bool keep = false;  // AwaitReply: the reply (or, when missing, the last one) is a result value
    bool operator==(const LinkStep&) const = default;
};

inline constexpr std::uint8_t kReadAllCommand = 70;
inline constexpr std::uint8_t kModelQueryCommand = 170;
inline constexpr std::uint8_t kSerialByteCommand = 80;
inline constexpr std::uint8_t kProcessorDateCommand = 125;
inline constexpr std::uint8_t kSendParameterCommand = 55;
inline constexpr int kSerialByteCount = 3;
inline constexpr int kDateByteCount = 4;
// "Чтение" waits this long between the block and the model query.
inline constexpr int kReadAllModelPauseMs = 200;

enum class BlockWriteKind {
    WriteAll,       // "Запись": the first missing reply stops
    RewriteColumn,  // "Переписать ряд": only a missing reply to header bytes 2..8 stops
};

// Header bytes then positions 1..34, each followed by a reply; 13..17 go out as 0.
std::vector<LinkStep> blockWriteSequence(const BlockWriteHeader& header, const ParameterBlock& block,
                                         BlockWriteKind kind);
// Discard the buffers, send 70, receive the 34 bytes.
std::vector<LinkStep> readAllSequence();
// 170, 20, 97, each answered, then one more reply: the model index.
std::vector<LinkStep> modelQuerySequence();
// 80, 0, i; the third reply is serial byte i (1..3). Missing replies go on.
std::vector<LinkStep> serialByteSequence(int index);
// 125, then 4 bytes.
std::vector<LinkStep> processorDateSequence();
// 55, 0, address, value, each answered; a missing reply to one of the first
// three stops, the fourth is not looked at.
std::vector<LinkStep> sendParameterSequence(std::uint8_t address, std::uint8_t value);

// The received bytes of a read-all into positions 1.. in order (at most 34);
// a short read keeps what came.
void storeReadAll(std::span<const std::uint8_t> received, ParameterBlock& block);

// Serial bytes 18, 52, 171 -> "1234AB".
QString serialNumberText(std::span<const std::uint8_t, kSerialByteCount> bytes);
// Date bytes 19, 6, 20, 4 -> "Дата: 19.06.2004"; each byte below 10 gets a
// leading 0, a byte of 100 or more keeps all its digits.
QString processorDateCaption(std::span<const std::uint8_t, kDateByteCount> bytes);

inline const QString kReadAllTimeoutCaption = QStringLiteral("Нет чтения");
inline const QString kDateNoAnswerMessage = QStringLiteral("Нет соединения с радиостанцией...");

// Bytes that go out on the line / come back when every reply arrives: for
// timing the exchanges against the line rate.
struct SequenceTraffic {
    int sent = 0;
    int received = 0;
    int pauseMs = 0;
};
SequenceTraffic sequenceTraffic(std::span<const LinkStep> steps);

}  // namespace tuner
