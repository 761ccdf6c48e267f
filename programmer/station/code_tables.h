#pragma once
// The CTCSS tone and DCS code tables the station works with, and the
// translation between a table cell's text and the byte the station stores.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

inline constexpr int kCtcssCount = 56;
inline constexpr int kDcsCount = 85;
inline constexpr int kDcsPairCount = 84;
// The squelch byte of a cell reading "Нет".
inline constexpr std::uint8_t kNoSquelchCode = 200;
// DcsPolarity values: "+" and "-".
inline constexpr std::uint8_t kDcsPolarityPlus = 200;
inline constexpr std::uint8_t kDcsPolarityMinus = 100;

// 56 tone texts, entry 0 "Нет"; five tones appear twice.
const QStringList& CtcssTable();
// 85 code texts, entry 0 "Нет".
const QStringList& DcsTable();
// Entry i: the DcsTable index of the partner of the code at index i + 1.
const std::array<std::uint8_t, kDcsPairCount>& DcsPairTable();

// Cell text -> stored byte: 200 for "Нет", else the first equal table index
// (CTCSS) or the DCS byte for the polarity. Nothing when no entry matches.
std::optional<std::uint8_t> ctcssByteOf(const QString& text);
std::optional<std::uint8_t> dcsByteOf(const QString& text, std::uint8_t dcsPolarity);

// Stored byte -> cell text ("Нет" for 200). Nothing for a byte outside the
// tables (CTCSS above 55, DCS above 84, DCS 0 unless the polarity is 100).
std::optional<QString> ctcssTextOf(std::uint8_t byte);
std::optional<QString> dcsTextOf(std::uint8_t byte, std::uint8_t dcsPolarity);
