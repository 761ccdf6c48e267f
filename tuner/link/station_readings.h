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
