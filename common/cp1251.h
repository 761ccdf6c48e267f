#pragma once
// Windows-1251 text, the code page of the stations' files and of the plans.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

QString decodeCp1251(const QByteArray& bytes);
// The character of each byte, for decoders that do more in the same pass.
const std::array<char16_t, 256>& cp1251Characters();
// Empty optional when the text holds a character the code page lacks.
std::optional<QByteArray> encodeCp1251(const QString& text);
