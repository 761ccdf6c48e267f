#pragma once
// The text form of a read stream that t17k image prints and t17k decode --hex
// takes: hex pairs separated by blanks.

#include <QByteArray>
#include <optional>

// The bytes of the pairs; nothing unless every part is exactly two hex digits.
std::optional<QByteArray> parseHexText(const QByteArray& text);
