/*
 * Turns text into numbers and numbers into text, with the decimal comma both ways. The parsers
 * scan by hand and return an empty optional for malformed or out-of-range text, so a caller can
 * tell a bad entry from zero. The formatters let Qt print with a point and swap in the comma
 * afterwards, since the trimming in formatGeneral looks for the point. No state is kept between
 * calls.
 */
#include "common/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// Only leading spaces are skipped: a tab or a trailing space is a non-digit and fails the whole
// text. The sign comes before the base prefix, so "-$10" gives -16 while "$-10" fails.
std::optional<std::int32_t> parseInteger(const QString& text) {
    QStringView t(text);
    qsizetype i = 0;
    while (i < t.size() && t[i] == QLatin1Char(' ')) ++i;
    t = t.mid(i);
    if (t.isEmpty()) return std::nullopt;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    // A bare sign or prefix, such as "-" or "0x", ends here.
    if (t.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (QChar c : t) {
        int digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digit = c.unicode() - '0';
        else if (base == 16 && c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
            digit = c.toLower().unicode() - 'a' + 10;
        else return std::nullopt;
        value = value * base + digit;
        // Tested after each digit, so value stays near 2^32 and the next multiplication cannot
        // overflow 64 bits. The exact range is tested once the sign is known: decimal 2147483648
        // is valid only with a minus.
        if (value > qint64(std::numeric_limits<std::uint32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (base == 10 && (value < std::numeric_limits<std::int32_t>::min() ||
                       value > std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    if (base == 16) {
        // Hexadecimal texts cover the whole 32-bit pattern.
        if (value > qint64(std::numeric_limits<std::uint32_t>::max()) ||
            value < std::numeric_limits<std::int32_t>::min())
            return std::nullopt;
        // "$FFFFFFFF" is 4294967295 here and becomes -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    return static_cast<std::int32_t>(value);
}

namespace {

bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// [blanks][+-](digits[,digits]|,digits)[(e|E)[+-]digits][blanks], the comma
// as the decimal separator; parsed by hand, since the plan check reads every
// frequency through here.
std::optional<double> parseDecimal(const QString& text) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* end = p + text.size();
    while (p < end && isBlank(*p)) ++p;
    while (end > p && isBlank(end[-1])) --end;
    char buffer[128];
    std::size_t n = 0;
    // Drops what no longer fits and leaves n at 128, which the test after the scan takes as a
    // number that may be cut.
    auto put = [&](char c) {
        if (n < sizeof buffer) buffer[n++] = c;
    };
    // The sign stays out of the buffer because std::from_chars rejects a leading plus; a minus is
    // applied to the result. "-1,5e3" is buffered as 1.5e3 and returns -1500.
    bool negative = false;
    if (p < end && (*p == u'+' || *p == u'-')) negative = *p++ == u'-';
    int mantissaDigits = 0;
    while (p < end && isDigit(*p)) put(static_cast<char>(*p++)), ++mantissaDigits;
    if (p < end && *p == u',') {
        ++p;
        put('.');
        while (p < end && isDigit(*p)) put(static_cast<char>(*p++)), ++mantissaDigits;
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (p < end && (*p == u'e' || *p == u'E')) {
        ++p;
        put('e');
        if (p < end && (*p == u'+' || *p == u'-')) put(static_cast<char>(*p++));
        int exponentDigits = 0;
        while (p < end && isDigit(*p)) put(static_cast<char>(*p++)), ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (p != end || n >= sizeof buffer) {
        // Syntax errors leave first, so Qt sees only texts that passed the scan and hold at most
        // one comma.
        if (p != end) return std::nullopt;
        // A very long number: let Qt read it.
        QString number = text.trimmed();
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = number.toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    double value = 0;
    const auto [rest, error] = std::from_chars(buffer, buffer + n, value);
    if (error != std::errc() || rest != buffer + n || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

QString invalidIntegerMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString invalidFloatMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

// 2.5 gives 2 and 3.5 gives 4. The value must be finite and fit 64 bits, as the cast is undefined
// otherwise.
std::int64_t roundHalfEven(double value) {
    return static_cast<std::int64_t>(std::nearbyint(value));  // default mode: to nearest, ties to even
}

QString formatGeneral(double value) {
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Plain notation as long as 15 significant digits can show the number.
        const double magnitude = std::fabs(value);
        if (magnitude >= 1e-5 && magnitude < 1e15) {
            // As many decimals as fifteen significant digits need.
            const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
            // 0.00001234 has exponent -5 and gets 19 decimals, which is fifteen significant
            // digits. The lower bound of 0 covers a number just under 1e15 whose logarithm rounds
            // up to 15.
            text = QString::number(value, 'f', std::max(0, 14 - exponent));
            // Without a point the closing zeros belong to the integer and must stay.
            if (text.contains(QLatin1Char('.'))) {
                while (text.endsWith(QLatin1Char('0'))) text.chop(1);
                if (text.endsWith(QLatin1Char('.'))) text.chop(1);
            }
        } else {
            text.replace(QStringLiteral("e+"), QStringLiteral("E+")).replace(QStringLiteral("e-"), QStringLiteral("E-"));
        }
    }
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString formatFixed(double value, int decimals, int width) {
    QString text = QString::number(value, 'f', decimals);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (text.size() < width) text = QString(width - text.size(), QLatin1Char(' ')) + text;
    return text;
}
