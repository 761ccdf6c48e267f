/*
 * Answers the tuner's commands one byte at a time from the values in state_. While no exchange is
 * open, start() takes the byte as a command: short commands are answered at once, longer ones set
 * exchange_ and leave their remaining bytes to next(). There step_ tells which byte has arrived,
 * and finish() makes the following byte a command again. Received values reach state_ only with
 * the last byte of an exchange, so one that is cut off changes nothing. loadState() and
 * saveState() move state_ to and from the state file.
 */
#include "tuner_responder.h"
#include "common/options_file.h"

#include "station_memory.h"

#include "common/config_folder.h"
#include "common/ini_document.h"

#include <QStringList>
#include <algorithm>

namespace vstation {
namespace {

constexpr std::uint8_t kProbe = 250;
constexpr std::uint8_t kSendParameter = 55;
constexpr std::uint8_t kModelSelect = 65;
constexpr std::uint8_t kQuery = 170;
constexpr std::uint8_t kSerialByte = 80;
constexpr std::uint8_t kDacReadback = 140;
constexpr std::uint8_t kReadAll = 70;
constexpr std::uint8_t kProcessorDate = 125;
constexpr std::uint8_t kModelAddress = 97;
constexpr std::uint8_t kQueryModel = 20;
constexpr std::uint8_t kQueryPower = 50;
constexpr std::uint8_t kReflAddress = 60;
constexpr std::uint8_t kForwAddress = 70;

// Disconnect and the front-panel commands: taken, never answered.
constexpr std::array<std::uint8_t, 10> kSilentCommands = {200, 90, 95, 50, 100, 105, 110, 115, 120, 180};
// Each byte listed here needs a case in start(); without one it would be accepted but get no
// answer.
constexpr std::array<std::uint8_t, 8> kCommands = {kProbe,      kSendParameter, kModelSelect, kQuery,
                                                   kSerialByte, kDacReadback,   kReadAll,     kProcessorDate};

template <class A>
bool contains(const A& list, std::uint8_t b) {
    return std::find(list.begin(), list.end(), b) != list.end();
}

const QString kSection = QStringLiteral("Tuner");

// "a,b,c" of exactly N decimal bytes.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> parseBytes(const QString& text) {
    // Empty items are kept, so a trailing comma counts as one item more and the text is refused.
    const QStringList items = text.split(QLatin1Char(','));
    if (items.size() != static_cast<int>(N)) return std::nullopt;
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        bool ok = false;
        const QString item = items[static_cast<int>(i)].trimmed();
        const uint v = item.toUInt(&ok, 10);
        // The conversion alone would let a leading '+' through. " 5 " is taken, while "+5" and
        // "256" are not.
        if (!ok || v > 255 || item.startsWith(QLatin1Char('+'))) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(v);
    }
    return bytes;
}

template <std::size_t N>
QString formatBytes(const std::array<std::uint8_t, N>& bytes) {
    QStringList items;
    for (auto b : bytes) items << QString::number(b);
    return items.join(QLatin1Char(','));
}

std::optional<std::uint8_t> parseByte(const QString& text) {
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok, 10);
    if (!ok || v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

TunerState defaultTunerState() {
    TunerState s;
    for (int i = 0; i < kTunerBlockSize; ++i) {
        const int position = i + 1;
        // Positions count from 1: the first twelve bytes are 100, the next five 0 and the rest
        // 128.
        s.block[static_cast<std::size_t>(i)] = position <= 12 ? 100 : position <= 17 ? 0 : 128;
    }
    s.modelIndex = 0;
    s.serialNumber = defaultStationMemory().serialNumber;  // the station has one
    s.processorDate = {19, 6, 20, 4};
    s.dac = {120, 130, 128, 140, 110, 115, 125, 200};
    s.refl = 12;
    s.forw = 200;
    return s;
}

TunerHeader readTunerHeader() {
    const IniDocument options = OptionsFile().document();
    const auto text = options.value(QString::fromLatin1(option::BlockWriteHeader.section),
                                    QString::fromLatin1(option::BlockWriteHeader.key));
    if (!text) return kDefaultTunerHeader;
    // A malformed header falls back as a whole; no part of it is mixed with the default.
    return parseBytes<kTunerHeaderSize>(*text).value_or(kDefaultTunerHeader);
}

// The options are read once, here; a header changed later reaches only a responder built after the
// change.
TunerResponder::TunerResponder() : header_(readTunerHeader()) {}
TunerResponder::TunerResponder(const TunerHeader& header) : header_(header) {}

bool TunerResponder::accepts(std::uint8_t b) const {
    // Only the first header byte can open a block write; next() checks the others as they come.
    return b == header_[0] || contains(kCommands, b) || contains(kSilentCommands, b);
}

Reply TunerResponder::onByte(std::uint8_t byte) {
    return exchange_ == Exchange::None ? start(byte) : next(byte);
}

Reply TunerResponder::start(std::uint8_t b) {
    const Reply echo{{b}, 0};
    // The command is byte 0, so the next byte has index 1. Commands that end here leave exchange_
    // at None, and the following byte comes back to start().
    step_ = 1;
    // Tested ahead of the switch, so a configured header that begins with a command's number takes
    // that byte over.
    if (b == header_[0]) {
        exchange_ = Exchange::BlockWrite;
        return echo;
    }
    switch (b) {
        case kProbe:
            return {{kProbe}, 0};
        case kSendParameter:
            exchange_ = Exchange::SendParameter;
            return echo;
        case kModelSelect:
            exchange_ = Exchange::ModelSelect;
            return echo;
        case kQuery:
            exchange_ = Exchange::Query;
            return echo;
        case kSerialByte:
            exchange_ = Exchange::SerialByte;
            return echo;
        case kDacReadback:
            return {{state_.dac.begin(), state_.dac.end()}, 0};
        case kReadAll:
            return {{state_.block.begin(), state_.block.end()}, 0};
        case kProcessorDate:
            return {{state_.processorDate.begin(), state_.processorDate.end()}, 0};
        // The silent commands end here. An empty Reply still counts as taken, so ResponderSet
        // reports an answer without bytes rather than no taker.
        default:
            return {};
    }
}

Reply TunerResponder::next(std::uint8_t b) {
    const Reply echo{{b}, 0};
    const int step = step_++;  // index of this byte in the exchange
    // Each branch that ends its exchange must call this, or the next command would be read as one
    // more byte of the old exchange.
    auto finish = [this] {
        exchange_ = Exchange::None;
        step_ = 0;
    };
    switch (exchange_) {
        case Exchange::SendParameter:
        case Exchange::ModelSelect:
            // Four bytes in all: command, a byte that is echoed but not examined, address, value.
            // Both commands share this path and differ only in where the value goes.
            if (step == 2) address_ = b;
            if (step == 3) {
                if (exchange_ == Exchange::ModelSelect) {
                    // Any other address is echoed like a good one but changes nothing.
                    if (address_ == kModelAddress) state_.modelIndex = b;
                } else {
                    const auto it =
                        std::find(kTunerBlockAddresses.begin(), kTunerBlockAddresses.end(), address_);
                    // An address outside the table stores nothing, yet the write is still counted
                    // and echoed.
                    if (it != kTunerBlockAddresses.end())
                        state_.block[static_cast<std::size_t>(it - kTunerBlockAddresses.begin())] = b;
                    ++parameterWrites_;
                }
                finish();
            }
            return echo;
        case Exchange::Query:
            if (step == 1) {
                queryKind_ = b;
                return echo;
            }
            // Three bytes: 170, the kind, the address. 170, 20, 97 returns 97 and the model index;
            // 170, 50, 60 returns refl alone. A pair that is not known gets just its address back.
            // The address 70 means forw only in this place; as a first byte it reads the whole
            // block.
            finish();
            if (queryKind_ == kQueryModel && b == kModelAddress) return {{b, state_.modelIndex}, 0};
            if (queryKind_ == kQueryPower && b == kReflAddress) return {{state_.refl}, 0};
            if (queryKind_ == kQueryPower && b == kForwAddress) return {{state_.forw}, 0};
            return echo;
        case Exchange::SerialByte:
            // The middle byte is echoed without being examined; the third picks serial byte 1 to
            // 3, and any other number is answered by 0.
            if (step == 1) return echo;
            finish();
            if (b >= 1 && b <= 3) return {{state_.serialNumber[static_cast<std::size_t>(b - 1)]}, 0};
            return {{0}, 0};
        case Exchange::BlockWrite:
            if (step < kTunerHeaderSize) {
                // A wrong header byte ends the exchange without an answer and is used up: it is
                // not tried again as a command.
                if (b != header_[static_cast<std::size_t>(step)]) {
                    finish();
                    return {};
                }
                return echo;
            }
            // Collected apart from state_.block, so that a read after a broken-off write still
            // gives the old block. The first byte after the header lands at index 0.
            incoming_[static_cast<std::size_t>(step - kTunerHeaderSize)] = b;
            if (step == kTunerHeaderSize + kTunerBlockSize - 1) {
                state_.block = incoming_;
                ++completedBlockWrites_;
                finish();
            }
            return echo;
        case Exchange::None:
            break;
    }
    return {};
}

// Keeps state_ and the write counters. address_, queryKind_ and incoming_ need no clearing, since
// each exchange fills them before using them.
void TunerResponder::reset() {
    exchange_ = Exchange::None;
    step_ = 0;
}

std::optional<std::uint8_t> TunerResponder::valueAt(std::uint8_t address) const {
    // Uses the same address table as a parameter write, so it finds the byte such a write stored.
    const auto it = std::find(kTunerBlockAddresses.begin(), kTunerBlockAddresses.end(), address);
    if (it == kTunerBlockAddresses.end()) return std::nullopt;
    return state_.block[static_cast<std::size_t>(it - kTunerBlockAddresses.begin())];
}

// Entries that are missing or malformed keep what the station holds.
void TunerResponder::loadState(const IniDocument& state) {
    auto text = [&](const char* key) { return state.value(kSection, QString::fromLatin1(key)); };
    if (auto t = text("Block"))
        if (auto v = parseBytes<kTunerBlockSize>(*t)) state_.block = *v;
    if (auto t = text("Model"))
        if (auto v = parseByte(*t)) state_.modelIndex = *v;
    // Read from the section "Programmer", not "Tuner", since the station has one serial number for
    // both sides.
    if (auto v = loadSerialNumber(state)) state_.serialNumber = *v;
    if (auto t = text("ProcessorDate"))
        if (auto v = parseBytes<4>(*t)) state_.processorDate = *v;
    if (auto t = text("DAC"))
        if (auto v = parseBytes<8>(*t)) state_.dac = *v;
    if (auto t = text("REFL"))
        if (auto v = parseByte(*t)) state_.refl = *v;
    if (auto t = text("FORW"))
        if (auto v = parseByte(*t)) state_.forw = *v;
}

void TunerResponder::saveState(IniDocument& state) const {
    // The formats must stay those loadState() parses: comma-separated decimals for the lists, one
    // plain decimal for single bytes.
    state.writeString(kSection, QStringLiteral("Block"), formatBytes(state_.block));
    state.writeString(kSection, QStringLiteral("Model"), QString::number(state_.modelIndex));
    saveSerialNumber(state_.serialNumber, state);
    state.writeString(kSection, QStringLiteral("ProcessorDate"), formatBytes(state_.processorDate));
    state.writeString(kSection, QStringLiteral("DAC"), formatBytes(state_.dac));
    state.writeString(kSection, QStringLiteral("REFL"), QString::number(state_.refl));
    state.writeString(kSection, QStringLiteral("FORW"), QString::number(state_.forw));
}

}  // namespace vstation
