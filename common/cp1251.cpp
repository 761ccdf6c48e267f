/*
 * Decodes Windows-1251 through a table of characters, built at the first call and shared
 * afterwards, and encodes through Qt, which also tells when a character does not fit.
 */
#include "common/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

// The code page is one byte a character: its 256 characters once, from Qt's
// own decoder, then a table look-up a byte.
const std::array<char16_t, 256>& cp1251Characters() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            // A new decoder for each byte, so no state carries over.
            QStringDecoder decoder("windows-1251");
            const char byte = static_cast<char>(b);
            const QString c = decoder.decode(QByteArrayView(&byte, 1));
            t[static_cast<std::size_t>(b)] = c.isEmpty() ? u'\uFFFD' : c.at(0).unicode();
        }
        return t;
    }();
    return table;
}

QString decodeCp1251(const QByteArray& bytes) {
    const auto& table = cp1251Characters();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    // char may be signed: without the cast byte 0xC0 could index the table at -64.
    for (const char b : bytes) *out++ = QChar(table[static_cast<unsigned char>(b)]);
    return text;
}

std::optional<QByteArray> encodeCp1251(const QString& text) {
    QStringEncoder encoder("windows-1251");
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    return bytes;
}
