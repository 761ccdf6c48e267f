/*
 * Describes the exchanges with the station as data: lists of steps that send bytes, wait for
 * replies, pause or receive. Nothing is sent here. The fixed sequences are built on first use and
 * returned as references to statics, so they stay valid while the program runs; blockWriteSequence
 * builds a new list for each call. Arguments appear as places numbered from 0, without their
 * values.
 */
#include "tuner/link/link_commands.h"

#include <array>

namespace tuner {
namespace {

using K = LinkStep::Kind;
constexpr LinkStep send(int b) {
    return {K::Send, b};
}
constexpr LinkStep argument(int i) {
    return {K::SendArgument, i};
}
constexpr LinkStep reply() {
    return {K::Reply, 0};
}
constexpr LinkStep pause(int ms) {
    return {K::Pause, ms};
}
constexpr LinkStep receive(int n) {
    return {K::Receive, n};
}

struct ControlEntry {
    ControlCommand command;
    std::uint8_t byte;
};
constexpr std::array<ControlEntry, 9> kControls = {{
    {ControlCommand::ChannelUp, 90},
    {ControlCommand::ChannelDown, 95},
    {ControlCommand::Receive, 50},
    {ControlCommand::Squelch, 100},
    {ControlCommand::VolumeUp, 105},
    {ControlCommand::VolumeDown, 110},
    {ControlCommand::MinimumPower, 115},
    {ControlCommand::MaximumPower, 120},
    {ControlCommand::Masker, 180},
}};
// Derived from kControls at compile time, so it keeps the table's order. Both sizes are written
// out, and a tenth entry needs both raised.
constexpr std::array<ControlCommand, 9> kControlList = [] {
    std::array<ControlCommand, 9> list{};
    for (std::size_t i = 0; i < kControls.size(); ++i) list[i] = kControls[i].command;
    return list;
}();

}  // namespace

std::uint8_t controlCommandByte(ControlCommand command) {
    for (const auto& entry : kControls)
        if (entry.command == command) return entry.byte;
    // No entry uses 0, so it marks a command without a byte.
    return 0;
}

std::span<const ControlCommand> controlCommands() {
    return kControlList;
}

const LinkSequence& sendParameterSequence() {
    static const LinkSequence s{send(55),    reply(), send(0),     reply(),
                                argument(0), reply(), argument(1), reply()};
    return s;
}

const LinkSequence& modelSelectSequence() {
    static const LinkSequence s{send(65), reply(), send(0), reply(), send(97), reply(), argument(0), reply()};
    return s;
}

const LinkSequence& modelQuerySequence() {
    // Two replies follow the last byte; nothing is sent between them.
    static const LinkSequence s{send(170), reply(), send(20), reply(), send(97), reply(), reply()};
    return s;
}

const LinkSequence& reflForwSequence() {
    // Two exchanges that differ only in their third byte, 60 and then 70, with 300 ms between
    // them.
    static const LinkSequence s{send(170), reply(), send(50), reply(), send(60), reply(), pause(300),
                                send(170), reply(), send(50), reply(), send(70), reply()};
    return s;
}

const LinkSequence& dacReadbackSequence() {
    static const LinkSequence s{send(140), pause(100), receive(kDacValueCount)};
    return s;
}

const LinkSequence& readAllSequence() {
    static const LinkSequence s{send(70), receive(kReadAllByteCount)};
    return s;
}

const LinkSequence& serialByteSequence() {
    static const LinkSequence s{send(80), reply(), send(0), reply(), argument(0), pause(10), reply()};
    return s;
}

const LinkSequence& processorDateSequence() {
    static const LinkSequence s{send(125), receive(kProcessorDateByteCount)};
    return s;
}

// Each byte, header or argument, is followed by its own reply, which makes two steps per byte: 3
// header bytes and a block of 34 give 74 steps. A length of 0 leaves just the header.
LinkSequence blockWriteSequence(std::span<const std::uint8_t> header, int blockLength) {
    LinkSequence s;
    for (std::uint8_t b : header) {
        s.push_back(send(b));
        s.push_back(reply());
    }
    for (int i = 0; i < blockLength; ++i) {
        s.push_back(argument(i));
        s.push_back(reply());
    }
    return s;
}

}  // namespace tuner
