#pragma once
#include <QString>
#include <cstdint>

// One byte as two upper-case hexadecimal digits: 171 -> "AB", 5 -> "05".
inline QString HexByte(std::uint8_t value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}
