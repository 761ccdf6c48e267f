#pragma once
// The channel programmer's side of the station's memory: the general block and
// the channel records, as the station keeps them, with the two stream orders.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class IniDocument;

namespace vstation {

inline constexpr int kRecordBytes = 18;
inline constexpr int kMaxRecords = 99;
inline constexpr int kWriteGeneralBytes = 25;  // after the command byte 20
inline constexpr int kReadGeneralBytes = 28;   // before the records of a read

using Record = std::array<std::uint8_t, kRecordBytes>;

struct StationMemory {
    std::array<std::uint8_t, 3> serialNumber{};
    // The 25 general bytes in write order: Brightness, Volume, ChannelCount,
    // KeyBeep, SpecialChannelIndex, Tones 1..10, IdNumber high, low, FvCode,
    // MinVolume, DcsPolarity, FeatureFlags, ModuleType, BandCode x 3.
    std::array<std::uint8_t, kWriteGeneralBytes> general{};
    std::vector<Record> records;  // at most kMaxRecords

    std::uint8_t channelCount() const { return general[2]; }
    std::uint8_t moduleType() const { return general[21]; }
    std::uint8_t bandCode() const { return general[22]; }
    bool operator==(const StationMemory&) const = default;
};

// Offsets inside StationMemory::general.
namespace general {
inline constexpr int ChannelCount = 2;
inline constexpr int SpecialChannelIndex = 4;
inline constexpr int Tones = 5;
inline constexpr int IdHigh = 15;
inline constexpr int IdLow = 16;
inline constexpr int DcsPolarity = 19;
inline constexpr int ModuleType = 21;
inline constexpr int BandCode = 22;
}  // namespace general

// The station a new state file starts from (see README.md).
StationMemory defaultStationMemory();

// The station's one serial number, which both programs read: state file
// section "Programmer", key "SerialNumber", three bytes in hexadecimal.
// Nothing when the entry is missing or malformed.
std::optional<std::array<std::uint8_t, 3>> loadSerialNumber(const IniDocument& state);
void saveSerialNumber(const std::array<std::uint8_t, 3>& serial, IniDocument& state);

// What a read sends after command 30: 28 general bytes and the records.
// The channel count byte tells how many records follow; records the station
// does not hold are sent as zeros.
std::vector<std::uint8_t> readStream(const StationMemory& memory);

// The memory after a complete write: the 25 general bytes and the records in
// write order (records beyond kMaxRecords are not kept). The serial number
// stays the station's own.
StationMemory storeWrite(const StationMemory& before, const std::array<std::uint8_t, kWriteGeneralBytes>& general,
                         const std::vector<Record>& records);

// The frequency code of a frequency in kHz (receive codes include the IF
// offset), for building stations in tests.
std::array<std::uint8_t, 3> frequencyCode(double kHz, int dividerFactor, int ifOffsetKHz);

// State file section "Programmer": SerialNumber, General (hex) and Record01..
void loadMemory(const IniDocument& state, StationMemory& memory);
void saveMemory(const StationMemory& memory, IniDocument& state);

}  // namespace vstation
