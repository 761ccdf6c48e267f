/*
 * Finds the first control character and, from there on, copies the text with each one replaced by
 * an escape built from its code.
 */
#include "common/visible_text.h"

namespace {

bool isControl(char16_t c) {
    return (c < 0x20 && c != u'\n' && c != u'\t') || c == 0x7f || (c >= 0x80 && c <= 0x9f);
}

QString escapeOf(char16_t c) {
    switch (c) {
        case u'\r':
            return QStringLiteral("\\r");
        case u'\b':
            return QStringLiteral("\\b");
        default:
            break;
    }
    // Two hex digits are enough below 0x80; 0x80 to 0x9f take the four-digit form.
    if (c < 0x80) return QStringLiteral("\\x%1").arg(static_cast<int>(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(static_cast<int>(c), 4, 16, QLatin1Char('0'));
}

}  // namespace

QString visibleText(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && !isControl(text[first].unicode())) ++first;
    // Text without control characters, empty text included, comes back unchanged.
    if (first == text.size()) return text;
    QString out = text.left(first);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isControl(c))
            out += escapeOf(c);
        else
            out += text[i];
    }
    return out;
}
