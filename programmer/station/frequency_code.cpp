/*
 * Converts a channel frequency to its 3-byte divider code and back, and renders a code as cell
 * text by way of the decoder. Both ways need the same direction and profile, because the offset
 * added on encoding is subtracted again on decoding. Encoding truncates, so a frequency between
 * two 6.25 kHz steps comes back as the lower step.
 */
#include "programmer/station/frequency_code.h"

#include "common/number_text.h"

#include <cmath>

namespace {
constexpr double kGridKHz = 6.25;

std::int32_t offsetFor(Direction direction, const StationProfile& profile) {
    return direction == Direction::Receive ? profile.ifOffset : 0;
}
}  // namespace

FrequencyCode encodeFrequency(double kHz, Direction direction, const StationProfile& profile) {
    const double n = (kHz + offsetFor(direction, profile)) / kGridKHz;
    // A divider of 0 or less counts as 1 here, which keeps the division below defined.
    const std::int32_t p = profile.dividerFactor > 0 ? profile.dividerFactor : 1;
    // With P = 32 and no offset, 150006.25 kHz gives n = 24001, S = 750, V = 1 and the bytes 0x11,
    // 0x77, 0x05.
    const auto s = static_cast<std::int64_t>(std::trunc(n / p));
    const auto v = static_cast<std::int64_t>(std::trunc(n - static_cast<double>(s) * p));
    const auto su = static_cast<std::uint32_t>(s);
    const auto vu = static_cast<std::uint32_t>(v);
    // The fixed 0x10 keeps the first byte nonzero, so an encoded frequency can't be taken for a
    // marker. 4V + 1 fits its seven bits only up to V = 31.
    return {static_cast<std::uint8_t>(0x10 | ((su >> 9) & 0x0F)), static_cast<std::uint8_t>((su >> 1) & 0xFF),
            static_cast<std::uint8_t>(((su & 1) << 7) | ((4 * vu + 1) & 0x7F))};
}

std::optional<double> decodeFrequency(const FrequencyCode& code, Direction direction,
                                      const StationProfile& profile) {
    if (code[0] == 0) return std::nullopt;
    const std::int64_t s = (code[0] & 0x0F) * 512 + 2 * code[1] + (code[2] >> 7);
    // The low seven bits hold 4V + 1, so the quotient is V + 0.25 and rounds back to V.
    const std::int64_t v = roundHalfEven((code[2] & 0x7F) / 4.0);
    const std::int64_t n = s * profile.dividerFactor + v;
    return kGridKHz * static_cast<double>(n) - offsetFor(direction, profile);
}

QString frequencyCellText(const FrequencyCode& code, Direction direction, const StationProfile& profile) {
    const auto kHz = decodeFrequency(code, direction, profile);
    if (!kHz)
        return QString::fromUtf8(direction == Direction::Receive ? kRepeaterRxMarker : kRepeaterTxMarker);
    return formatFixed(*kHz, 2, 6);
}
