/*
 * Answers the programmer's side of the line one byte at a time, as a state machine. A read or a
 * probe is answered at once from the idle state. A write passes through the general bytes and then
 * the records, acknowledging each byte with itself, and collects them apart from the memory. Only
 * when the announced number of records is complete does the memory change, so a reset in between
 * loses nothing but the unfinished write.
 */
#include "programmer_responder.h"

namespace vstation {
namespace {
constexpr std::uint8_t kWriteCommand = 20;
constexpr std::uint8_t kReadCommand = 30;
}  // namespace

bool ProgrammerResponder::accepts(std::uint8_t b) const {
    return b == kWriteCommand || b == kReadCommand || b == kProbeByte || b == kProbeEndByte;
}

Reply ProgrammerResponder::onByte(std::uint8_t received) {
    const Reply ack{{received}, 0};
    std::uint8_t b = received;
    // Counts the bytes after the write command from 1 and flips the lowest bit of the chosen one.
    // The acknowledgement was made from the byte as received, so an 8 is confirmed as 8 but stored
    // as 9, and the error shows only on reading back.
    if (phase_ != Phase::Idle && ++streamPosition_ == corruptByte_) b ^= 0x01;
    switch (phase_) {
    case Phase::Idle:
        switch (b) {
        case kWriteCommand:
            phase_ = Phase::General;
            position_ = 0;
            streamPosition_ = 0;
            records_.clear();
            recordBytes_.clear();
            return ack;
        case kReadCommand:
            if (readOverride_) return {*readOverride_, 0};
            if (badImageCount_ >= 0) return {badReadStream(memory_, badImageCount_), 0};
            return {readStream(memory_), 0};
        case kProbeByte:
            return {{kProbeAnswer}, 0};
        default:  // the probe's closing 5, or a stray byte
            return {};
        }
    case Phase::General:
        general_[static_cast<std::size_t>(position_++)] = b;
        if (position_ == kWriteGeneralBytes) {
            phase_ = Phase::Records;
            position_ = 0;
            // With no channels no record byte will follow, so the write must be completed here.
            if (general_[general::ChannelCount] == 0) storeCompletedWrite();
        }
        return ack;
    case Phase::Records: {
        recordBytes_.push_back(b);
        if (recordBytes_.size() == kRecordBytes) {
            Record r{};
            std::copy(recordBytes_.begin(), recordBytes_.end(), r.begin());
            records_.push_back(r);
            recordBytes_.clear();
            if (static_cast<int>(records_.size()) == general_[general::ChannelCount]) storeCompletedWrite();
        }
        return ack;
    }
    }
    return {};
}

void ProgrammerResponder::storeCompletedWrite() {
    memory_ = storeWrite(memory_, general_, records_);
    ++completedWrites_;
    phase_ = Phase::Idle;
}

void ProgrammerResponder::reset() {
    phase_ = Phase::Idle;
    position_ = 0;
    records_.clear();
    recordBytes_.clear();
}

void ProgrammerResponder::loadState(const IniDocument& state) { loadMemory(state, memory_); }
void ProgrammerResponder::saveState(IniDocument& state) const { saveMemory(memory_, state); }

std::vector<std::uint8_t> badReadStream(const StationMemory& memory, int count) {
    StationMemory m = memory;
    m.general[general::ChannelCount] = static_cast<std::uint8_t>(count);
    // Repeats the stored records in turn: with four of them, entry 4 copies entry 0 and entry 5
    // copies entry 1. The check keeps the remainder from dividing by zero.
    if (!m.records.empty())
        while (static_cast<int>(m.records.size()) < count) m.records.push_back(m.records[m.records.size() % memory.records.size()]);
    return readStream(m);
}

}  // namespace vstation
