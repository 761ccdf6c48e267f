#pragma once
// The tuning commands as data: which byte goes out, where a reply is awaited,
// where the line rests, and where the station answers with several bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tuner {

struct LinkStep {
    enum class Kind {
        Send,          // send `value`
        SendArgument,  // send argument number `value` of the call
        Reply,         // AwaitReply: one byte within 250 ms
        Pause,         // rest `value` ms
        Receive,       // `value` bytes, each within 200 ms of the one before
    };
    Kind kind;
    int value = 0;
};
using LinkSequence = std::vector<LinkStep>;

// The front-panel commands: one byte, no reply.
enum class ControlCommand {
    ChannelUp,
    ChannelDown,
    Receive,
    Squelch,
    VolumeUp,
    VolumeDown,
    MinimumPower,
    MaximumPower,
    Masker,
};
std::uint8_t controlCommandByte(ControlCommand command);
std::span<const ControlCommand> controlCommands();

inline constexpr std::uint8_t kProbeByte = 250;
inline constexpr std::uint8_t kDisconnectByte = 200;
inline constexpr int kProbeWaitMs = 350;
inline constexpr int kReplyWaitMs = 250;
inline constexpr int kByteStreamWaitMs = 200;  // between the bytes of a stream
inline constexpr int kDisconnectPauseMs = 100;
inline constexpr int kControlPauseMs = 200;
// After a time-out the line counts as quiet when nothing came for this long:
// a station answering late has answered by then, and its answer is dropped.
inline constexpr int kLineQuietMs = 100;
inline constexpr int kLineQuietLimitMs = 1000;

inline constexpr int kDacValueCount = 8;
inline constexpr int kReadAllByteCount = 34;
inline constexpr int kProcessorDateByteCount = 4;

// SendParameter(address, value).
const LinkSequence& sendParameterSequence();
// Model select (index); the reply values are not looked at.
const LinkSequence& modelSelectSequence();
// Model query; the fourth reply is the model index.
const LinkSequence& modelQuerySequence();
// REFL/FORW; the third reply is REFL, the sixth FORW.
const LinkSequence& reflForwSequence();
const LinkSequence& dacReadbackSequence();
const LinkSequence& readAllSequence();
// Serial byte (i = 1, 2, 3); the third reply is the byte.
const LinkSequence& serialByteSequence();
const LinkSequence& processorDateSequence();
// The header bytes, each answered, then arguments 0..33 (the block), each
// answered.
LinkSequence blockWriteSequence(std::span<const std::uint8_t> header, int blockLength);

}  // namespace tuner
