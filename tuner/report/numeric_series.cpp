/*
 * Turns the calibration values into fixed-width decimal text and back. Both directions use the
 * same layout constants, so the slices made by digitsOf() and the groups cut by
 * parseNumericSeries() stay in step.
 */
#include "tuner/report/numeric_series.h"

#include "common/number_text.h"

namespace tuner {

namespace {

// A byte has at most three decimal digits, so padding to the group width gives equally long
// groups: 7 becomes "007".
QString groupText(std::uint8_t value) {
    return QStringLiteral("%1").arg(value, kSeriesGroupDigits, 10, QLatin1Char('0'));
}

QString digitsOf(const SeriesValues& values, int first, int count) {
    QString text;
    text.reserve(count * kSeriesGroupDigits);
    for (int i = first; i < first + count; ++i) text += groupText(values[i]);
    return text;
}

}  // namespace

QString numericSeriesText(const SeriesValues& values) {
    return digitsOf(values, 0, kSeriesValueCount);
}

std::pair<QString, QString> seriesReportCells(const SeriesValues& values) {
    const QString prefix = QLatin1String(kSeriesCellPrefix);
    return {prefix + digitsOf(values, 0, kSeriesFirstCellValues),
            prefix + digitsOf(values, kSeriesFirstCellValues, kSeriesValueCount - kSeriesFirstCellValues)};
}

Result<SeriesValues> parseNumericSeries(const QString& text) {
    if (text.size() != kSeriesDigitCount) return Failure{QString::fromUtf8(kSeriesIncompleteMessage)};
    SeriesValues values{};
    for (int i = 0; i < kSeriesValueCount; ++i) {
        const QString group = text.mid(i * kSeriesGroupDigits, kSeriesGroupDigits);
        const auto number = parseInteger(group);
        if (!number) return Failure{invalidIntegerMessage(group)};
        // The cast to an unsigned type comes before the mask, so a negative number also has a
        // defined low byte: -1 gives 255.
        values[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*number) & 0xFFu);
    }
    return values;
}

}  // namespace tuner
