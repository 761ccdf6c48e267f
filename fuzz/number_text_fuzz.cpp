// Typed numbers: whole numbers as StrToInt reads them and reals with the
// decimal comma. What must hold: the real reader takes exactly what the
// pattern of a real with a comma describes, as Qt reads it; a number read and
// written again reads as the same number; the general format of any finite
// value reads back within its fifteen digits.

#include "common/number_text.h"

#include "fuzz/fuzz_input.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace {

// The plain reading, slow and sure: ASCII blanks, sign, digits with one comma,
// exponent, blanks; Qt converts.
std::optional<double> plainDecimal(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^[ \\t\\n\\x0b\\f\\r]*([+-]?([0-9]+(,[0-9]*)?|,[0-9]+)([eE][+-]?[0-9]+)?)[ \\t\\n\\x0b\\f\\r]*\\z"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    QString number = match.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    for (const QString& text : {QString::fromUtf8(input), QString::fromLatin1(input)}) {
        const auto plain = plainDecimal(text);
        const auto fast = parseDecimal(text);
        fuzz::require(plain.has_value() == fast.has_value() && (!plain || *plain == *fast),
                      "the real reader reads what the plain reading reads",
                      text + QStringLiteral(" -> ") +
                          (plain ? QString::number(*plain, 'g', 17) : QStringLiteral("refused")) +
                          QStringLiteral(" / ") +
                          (fast ? QString::number(*fast, 'g', 17) : QStringLiteral("refused")));
        if (const auto whole = parseInteger(text)) {
            fuzz::require(parseInteger(QString::number(*whole)) == whole, "a whole number reads back", text);
            (void)invalidIntegerMessage(text);
        }
        if (const auto real = parseDecimal(text)) {
            fuzz::require(std::isfinite(*real), "a read real is finite", text);
            const QString general = formatGeneral(*real);
            const auto back = parseDecimal(general);
            fuzz::require(back.has_value(), "the general format reads back", general);
            fuzz::require(std::fabs(*back - *real) <= std::fabs(*real) * 1e-14,
                          "the general format keeps 15 digits", text + QStringLiteral(" -> ") + general);
            const QString fixed = formatFixed(*real, 2, 8);
            fuzz::require(!fixed.contains(QLatin1Char('.')), "fixed decimals use the comma", fixed);
            if (std::fabs(*real) < 1e15) (void)roundHalfEven(*real);
        }
    }
    // Any bit pattern as a double: the formats must not trip over it.
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        // Fifteen digits of the largest doubles round past the largest one.
        if (std::isfinite(value) && std::fabs(value) < 1.797693134862315e308) {
            const auto back = parseDecimal(formatGeneral(value));
            fuzz::require(back.has_value(), "the general format of any finite value reads back",
                          formatGeneral(value));
            (void)formatFixed(value, 2);
        }
    }
    return 0;
}
