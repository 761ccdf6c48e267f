#pragma once
// The station's side of the channel programmer's exchanges:
//  - write: 20, the 25 general bytes and 18 bytes per record, every byte
//    acknowledged; the image is kept once the last record byte is in;
//  - read: 30, answered by the whole image as one stream;
//  - port search probe: 175 is answered by one byte, 5 closes the probe.

#include "responder.h"
#include "station_memory.h"

#include <memory>
#include <optional>

namespace vstation {

inline constexpr std::uint8_t kProbeByte = 175;
inline constexpr std::uint8_t kProbeEndByte = 5;
inline constexpr std::uint8_t kProbeAnswer = 175;

class ProgrammerResponder : public Responder {
public:
    bool accepts(std::uint8_t firstByte) const override;
    bool busy() const override { return phase_ != Phase::Idle; }
    Reply onByte(std::uint8_t byte) override;
    void reset() override;
    void loadState(const IniDocument& state) override;
    void saveState(IniDocument& state) const override;

    const StationMemory& memory() const { return memory_; }
    void setMemory(const StationMemory& memory) { memory_ = memory; }
    // Replaces what a read sends (an image outside the data model, say);
    // nothing restores the stream built from the memory.
    void setReadStreamOverride(std::optional<std::vector<std::uint8_t>> stream) { readOverride_ = std::move(stream); }
    // A read sends an image with this channel count (below 0: the true one).
    void setBadImageCount(int count) { badImageCount_ = count; }
    // A write keeps byte n of its stream (the command 20 is byte 0) with its
    // lowest bit flipped; acknowledged as usual (below 1: kept as sent).
    void setCorruptByte(int n) { corruptByte_ = n; }
    int completedWrites() const { return completedWrites_; }

private:
    enum class Phase { Idle, General, Records };
    void storeCompletedWrite();

    Phase phase_ = Phase::Idle;
    int position_ = 0;
    std::array<std::uint8_t, kWriteGeneralBytes> general_{};
    std::vector<Record> records_;
    std::vector<std::uint8_t> recordBytes_;
    StationMemory memory_ = defaultStationMemory();
    std::optional<std::vector<std::uint8_t>> readOverride_;
    int completedWrites_ = 0;
    int badImageCount_ = -1;
    int corruptByte_ = -1;
    int streamPosition_ = 0;  // of the write under way, the command byte 0
};

// An image that lies outside the programmer's data model: the memory's bytes
// with the channel count set to count (0, or above 99) and that many records.
std::vector<std::uint8_t> badReadStream(const StationMemory& memory, int count);

}  // namespace vstation
