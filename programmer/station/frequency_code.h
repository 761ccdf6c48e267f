#pragma once
// The 3-byte synthesizer code of a channel frequency.
//   N = (f [+ IF offset]) / 6.25, S = N / P, V = N - S*P (both truncated)
//   b0 = 0x10 | S >> 9, b1 = S >> 1 (8 bits), b2 = (S & 1) << 7 | (4V + 1)
// b0 = 0 marks a repeater marker in place of a frequency.

#include "programmer/station/station_profile.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

using FrequencyCode = std::array<std::uint8_t, 3>;

enum class Direction { Receive, Transmit };

// Encodes a frequency in kHz as parsed from its cell; the IF offset is added
// for a receive frequency.
FrequencyCode encodeFrequency(double kHz, Direction direction, const StationProfile& profile);

// The frequency in kHz; nothing for a marker (b0 = 0).
std::optional<double> decodeFrequency(const FrequencyCode& code, Direction direction,
                                      const StationProfile& profile);

// Decoded frequency as the table shows it after a read: "%6.2f" with a comma,
// or the marker ("РЕТР_ПП" receive, "РЕТР_ПР" transmit) for b0 = 0.
QString frequencyCellText(const FrequencyCode& code, Direction direction, const StationProfile& profile);

inline constexpr const char* kRepeaterRxMarker = "РЕТР_ПП";
inline constexpr const char* kRepeaterTxMarker = "РЕТР_ПР";
