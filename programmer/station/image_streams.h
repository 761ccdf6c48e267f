#pragma once
// The two byte orders of the station image on the line.
//
// Write (program -> station, each byte acknowledged):
//   20, Brightness, Volume, ChannelCount, KeyBeep, SpecialChannelIndex,
//   Tones[10], IdNumber hi, lo, FvCode, MinVolume, DcsPolarity, FeatureFlags,
//   ModuleType, BandCode x3, then ChannelCount records of 18 bytes.
// Read (station -> program after 30, one stream):
//   SerialNumber[3], Brightness, Volume, ChannelCount, KeyBeep,
//   SpecialChannelIndex, IdNumber hi, lo, Tones[10], FvCode, MinVolume,
//   DcsPolarity, FeatureFlags, ModuleType, BandCode, 2 dropped bytes, records.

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

// Records actually carried for a ChannelCount (never more than the 99 slots).
int usedRecordCount(const StationImage& image);

// The whole write: command 20, 25 general bytes, 18 bytes a record.
std::vector<std::uint8_t> writeStream(const StationImage& image);
// The 25 general bytes of the write, in sending order (no command byte).
std::vector<std::uint8_t> writeGeneralBytes(const StationImage& image);

// What a station holding this image sends after command 30 (the two dropped
// bytes as 0). Used by the virtual station and the tests.
std::vector<std::uint8_t> readStream(const StationImage& image);

// 28 + 18 * channelCount.
int readStreamSize(int channelCount);

// Stores the 28 general bytes of a read into the image: every field but
// IdNumber, which keeps the value of the last check.
void storeReadGeneral(std::span<const std::uint8_t, kReadGeneralSize> bytes, StationImage& image);
