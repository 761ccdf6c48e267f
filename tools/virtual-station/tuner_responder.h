#pragma once
// The tuning side of the station: probe, front-panel commands, calibration
// block, serial number and processor date.
//
// Answers (every byte of a multi-byte command is acknowledged by echoing it):
//   250            probe: one byte (250)
//   200, 90, 95, 50, 100, 105, 110, 115, 120, 180
//                  disconnect and front-panel commands: no answer
//   55, 0, a, v    calibration value v to address a, each byte echoed
//   65, 0, 97, v   model index v, each byte echoed
//   170, 20, 97    echoed, then the model index
//   170, 50, 60    echoed, REFL instead of the echo of 60 (70: FORW)
//   80, 0, i       echoed, serial byte i instead of the echo of i
//   140            the eight DAC values R0..R7
//   70             the 34 block bytes, position order
//   125            the four processor date bytes
//   header, block  the 8 header bytes then 34 block bytes, each echoed; the
//                  block is kept once its last byte is in. A byte that breaks
//                  the header gets no answer and ends the exchange.
// The header is the options file's "All"/"BlockWriteHeader" setting (the same
// one the tuning tool reads) when it is eight decimal bytes, else
// 66,77,67,75,87,82,73,84. A header that starts with a command byte takes
// that byte over.

#include "responder.h"

#include <array>
#include <memory>
#include <optional>

namespace vstation {

inline constexpr int kTunerBlockSize = 34;
inline constexpr int kTunerHeaderSize = 8;
using TunerBlock = std::array<std::uint8_t, kTunerBlockSize>;  // position 1 at index 0
using TunerHeader = std::array<std::uint8_t, kTunerHeaderSize>;

inline constexpr TunerHeader kDefaultTunerHeader = {66, 77, 67, 75, 87, 82, 73, 84};

// The station address of each block position (index 0 = position 1).
inline constexpr std::array<std::uint8_t, kTunerBlockSize> kTunerBlockAddresses = {
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 61, 62, 63, 64, 65,
    66, 67, 68, 69, 70, 71, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85,
};

struct TunerState {
    TunerBlock block{};
    std::uint8_t modelIndex = 0;
    std::array<std::uint8_t, 3> serialNumber{};  // the station's one, shared with the programmer side
    std::array<std::uint8_t, 4> processorDate{};
    std::array<std::uint8_t, 8> dac{};  // R0..R7
    std::uint8_t refl = 0;
    std::uint8_t forw = 0;
    bool operator==(const TunerState&) const = default;
};

// The station a new state file starts from (see README-tuner.md).
TunerState defaultTunerState();

// The header from the options file in the configuration folder.
TunerHeader readTunerHeader();

class TunerResponder : public Responder {
public:
    TunerResponder();
    explicit TunerResponder(const TunerHeader& header);

    bool accepts(std::uint8_t firstByte) const override;
    bool busy() const override { return exchange_ != Exchange::None; }
    Reply onByte(std::uint8_t byte) override;
    void reset() override;
    // State file section "Tuner"; the serial number is the station's one entry
    // (section "Programmer", key "SerialNumber").
    void loadState(const IniDocument& state) override;
    void saveState(IniDocument& state) const override;

    const TunerState& state() const { return state_; }
    void setState(const TunerState& state) { state_ = state; }
    // The value at a station address of the block; nothing for other addresses.
    std::optional<std::uint8_t> valueAt(std::uint8_t address) const;
    const TunerHeader& header() const { return header_; }
    void setHeader(const TunerHeader& header) { header_ = header; }

    int completedBlockWrites() const { return completedBlockWrites_; }
    int parameterWrites() const { return parameterWrites_; }

private:
    enum class Exchange { None, SendParameter, ModelSelect, Query, SerialByte, BlockWrite };
    Reply start(std::uint8_t byte);
    Reply next(std::uint8_t byte);

    TunerHeader header_;
    TunerState state_ = defaultTunerState();
    Exchange exchange_ = Exchange::None;
    int step_ = 0;  // bytes of the exchange taken so far
    std::uint8_t address_ = 0;
    std::uint8_t queryKind_ = 0;
    TunerBlock incoming_{};
    int completedBlockWrites_ = 0;
    int parameterWrites_ = 0;
};

}  // namespace vstation
