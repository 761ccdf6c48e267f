#pragma once
// The two byte orders of the station image on the line, written once as the
// general block's field table.
//
// Write (program -> station, each byte acknowledged):
//   20, Brightness, Volume, ChannelCount, KeyBeep, SpecialChannelIndex,
//   Tones[10], IdNumber hi, lo, FvCode, MinVolume, DcsPolarity, FeatureFlags,
//   ModuleType, BandCode x3, then ChannelCount records of 18 bytes.
// Read (station -> program after 30, one stream):
//   SerialNumber[3], Brightness, Volume, ChannelCount, KeyBeep,
//   SpecialChannelIndex, IdNumber hi, lo, Tones[10], FvCode, MinVolume,
//   DcsPolarity, FeatureFlags, ModuleType, BandCode, 2 dropped bytes, records.

#include "common/result.h"
#include "programmer/station/station_image.h"

#include <cstdint>
#include <span>
#include <vector>

inline constexpr int kWriteGeneralSize = 25;  // after the command byte
inline constexpr int kReadGeneralSize = 28;

// Offsets inside the 28 general bytes of a read stream.
namespace readpos {
inline constexpr int SerialNumber = 0;  // 3 bytes
inline constexpr int Brightness = 3;
inline constexpr int Volume = 4;
inline constexpr int ChannelCount = 5;
inline constexpr int KeyBeep = 6;
inline constexpr int SpecialChannelIndex = 7;
inline constexpr int IdHigh = 8;
inline constexpr int IdLow = 9;
inline constexpr int Tones = 10;  // 10 bytes
inline constexpr int FvCode = 20;
inline constexpr int MinVolume = 21;
inline constexpr int DcsPolarity = 22;
inline constexpr int FeatureFlags = 23;
inline constexpr int ModuleType = 24;
inline constexpr int BandCode = 25;
inline constexpr int Dropped = 26;  // 2 bytes
}  // namespace readpos

// The fields of the general block.
enum class GeneralField {
    SerialNumber,  // 3 bytes, read only: the station's own
    Brightness,
    Volume,
    ChannelCount,
    KeyBeep,
    SpecialChannelIndex,
    IdNumber,  // 2 bytes, high first
    Tones,     // 10 bytes
    FvCode,
    MinVolume,
    DcsPolarity,
    FeatureFlags,
    ModuleType,
    BandCode,
};

inline constexpr int kNotOnLine = -1;

// Where a field's bytes stand in the write (after the command byte) and in
// the read. A write sends BandCode three times: its two extra copies are rows
// of their own that a read does not carry.
struct GeneralFieldPlace {
    GeneralField field;
    int size;
    int write;
    int read;
};

inline constexpr GeneralFieldPlace kGeneralFieldPlaces[] = {
    {GeneralField::SerialNumber, 3, kNotOnLine, readpos::SerialNumber},
    {GeneralField::Brightness, 1, 0, readpos::Brightness},
    {GeneralField::Volume, 1, 1, readpos::Volume},
    {GeneralField::ChannelCount, 1, 2, readpos::ChannelCount},
    {GeneralField::KeyBeep, 1, 3, readpos::KeyBeep},
    {GeneralField::SpecialChannelIndex, 1, 4, readpos::SpecialChannelIndex},
    {GeneralField::Tones, 10, 5, readpos::Tones},
    {GeneralField::IdNumber, 2, 15, readpos::IdHigh},
    {GeneralField::FvCode, 1, 17, readpos::FvCode},
    {GeneralField::MinVolume, 1, 18, readpos::MinVolume},
    {GeneralField::DcsPolarity, 1, 19, readpos::DcsPolarity},
    {GeneralField::FeatureFlags, 1, 20, readpos::FeatureFlags},
    {GeneralField::ModuleType, 1, 21, readpos::ModuleType},
    {GeneralField::BandCode, 1, 22, readpos::BandCode},
    {GeneralField::BandCode, 1, 23, kNotOnLine},
    {GeneralField::BandCode, 1, 24, kNotOnLine},
};

// Byte k of a field as the line carries it.
std::uint8_t generalFieldByte(const StationImage& image, GeneralField field, int k);
void setGeneralFieldByte(StationImage& image, GeneralField field, int k, std::uint8_t value);

// Records actually carried for a ChannelCount (never more than the 99 slots).
int usedRecordCount(const StationImage& image);

// The whole write: command 20, 25 general bytes, 18 bytes a record.
std::vector<std::uint8_t> writeStream(const StationImage& image);

// What a station holding this image sends after command 30 (the two dropped
// bytes as 0). Used by the tests.
std::vector<std::uint8_t> readStream(const StationImage& image);

// 28 + 18 * channelCount.
int readStreamSize(int channelCount);

// Stores every general field whose bytes are all among the first bytes of a
// read (any length; the records are not looked at).
void storeReadFields(std::span<const std::uint8_t> bytes, StationImage& image);

// A station's answer to command 30, checked and decoded: the image as the
// station holds it, IdNumber included. A refusal names what was wrong.
Result<StationImage> decodeReadImage(std::span<const std::uint8_t> stream);
