#pragma once
// Numbers as the programs read and write them: the decimal comma always,
// whatever the system locale, and the standard conversion messages.

#include <QString>
#include <cstdint>
#include <optional>

// A whole number as the platform's StrToInt reads it: optional blanks before,
// an optional sign, decimal digits, or hexadecimal after "$" or "0x"; 32-bit.
std::optional<std::int32_t> parseInteger(const QString& text);
// A real number with a decimal comma (a point is not accepted), optional sign
// and exponent, blanks around it allowed.
std::optional<double> parseDecimal(const QString& text);

// "'%s' is not a valid integer value" / "... floating point value".
QString invalidIntegerMessage(const QString& text);
QString invalidFloatMessage(const QString& text);

// Nearest integer, halves to the even neighbour.
std::int64_t roundHalfEven(double value);

// The general number format: at most 15 significant digits, no trailing zeros,
// no grouping, decimal comma: 140000, 140006,25, 0,5.
QString formatGeneral(double value);
// Fixed decimals with the comma: formatFixed(150012.5, 2) -> "150012,50";
// width pads with blanks on the left as "%6.2f" does.
QString formatFixed(double value, int decimals, int width = 0);
