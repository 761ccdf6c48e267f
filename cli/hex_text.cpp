/*
 * Turns whitespace-separated hex pairs into bytes; one part of any other shape refuses the whole
 * text.
 */
#include "cli/hex_text.h"

#include <QRegularExpression>
#include <QString>

std::optional<QByteArray> parseHexText(const QByteArray& text) {
    static const QRegularExpression pair(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    QByteArray out;
    for (const QByteArray& part : text.simplified().split(' ')) {
        // Blank text splits into one empty part; skipping it gives an empty array, not a refusal.
        if (part.isEmpty()) continue;
        if (!pair.match(QString::fromLatin1(part)).hasMatch()) return std::nullopt;
        out.append(static_cast<char>(part.toUInt(nullptr, 16)));
    }
    return out;
}
