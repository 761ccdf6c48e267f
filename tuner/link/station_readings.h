#pragma once
// What the station reports back: its DAC values and the reflected and forward
// power, fetched over the link and written as the message area shows them.

#include "tuner/link/tuner_link.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace tuner {

using DacValues = std::array<std::uint8_t, kDacValueCount>;  // R0..R7

struct ReflForw {
    std::uint8_t refl = 0;
    std::uint8_t forw = 0;
};

inline constexpr int kSerialNumberByteCount = 3;
using SerialBytes = std::array<std::uint8_t, kSerialNumberByteCount>;
using ProcessorDateBytes = std::array<std::uint8_t, kProcessorDateByteCount>;

struct SerialNumberRead {
    SerialBytes bytes{};  // LastReply after each serial-byte command
    bool allCame = false;
};
// The serial-byte command for i = 1, 2, 3. A missing reply ends the read when
// stopAtFirstMissing, else the next byte is asked all the same; a gone line
// always ends it.
SerialNumberRead readSerialNumber(TunerLink& link, bool stopAtFirstMissing);
// Sends 125 and takes 4 bytes; nothing when one stays away.
std::optional<ProcessorDateBytes> readProcessorDate(TunerLink& link);

// What the tool reads by itself right after connecting: the serial number and
// the processor date, each only when every byte came. A station that does not
// know these commands shows no message box for them.
struct StationIdentity {
    std::optional<SerialBytes> serial;
    std::optional<ProcessorDateBytes> date;
};
StationIdentity readStationIdentity(TunerLink& link);

// Sends 140, rests 100 ms, takes 8 bytes; nothing when a byte stays away.
std::optional<DacValues> DacReadback(TunerLink& link);
// The REFL/FORW sequence; the first missing reply ends it with nothing.
std::optional<ReflForw> readReflForw(TunerLink& link);

// "128=2,51В  ": value, its voltage v*5/255 with two decimals and the comma.
QString dacValueText(std::uint8_t value);
// The three lines "P1= .. MOD1= .. TUN= ..", "POW= .. MOD2= .. CORF= ..",
// "VC= ..AF1= .." with the first two padded column by column.
QStringList dacReadbackLines(const DacValues& values);
// "REFL= 12     FORW= 200".
QString reflForwText(const ReflForw& values);

}  // namespace tuner
