/*
 * Checks a received image in two stages, first the counts of the general block and then the
 * squelch codes of one record at a time; each stage returns the first problem it finds as a
 * refusal text.
 */
#include "programmer/station/image_checks.h"

#include "programmer/station/code_tables.h"
#include "programmer/station/station_codec.h"

QString readRefusal(const QString& what) {
    return QStringLiteral("Станция передала данные вне допустимых значений: %1").arg(what);
}

Result<> validateReadGeneral(const StationImage& image) {
    if (image.ChannelCount == 0 || image.ChannelCount > kMaxChannels)
        return Failure{readRefusal(QStringLiteral("число каналов %1 (допустимо от 1 до %2).")
                                       .arg(image.ChannelCount)
                                       .arg(kMaxChannels))};
    // The index is 0-based: with 5 channels, 4 is the last value accepted, and 5 is refused and
    // shown as position 6.
    if (image.SpecialChannelIndex >= image.ChannelCount)
        return Failure{readRefusal(QStringLiteral("спец. канал в позиции %1 при %2 каналах.")
                                       .arg(image.SpecialChannelIndex + 1)
                                       .arg(image.ChannelCount))};
    return {};
}

Result<> validateChannelRecord(const ChannelRecord& r, std::uint8_t dcsPolarity, int recordIndex) {
    static constexpr struct {
        int offset;
        const char* name;
    } kSquelch[] = {{record::RxSquelchCode, "приема"}, {record::TxSquelchCode, "передачи"}};
    // One flag picks the table for both squelch bytes. Byte 60 is refused as CTCSS, whose last
    // index is 55, yet lies within the DCS range; the polarity matters only for DCS.
    const bool ctcss = r[record::Flags] & recordflag::Ctcss;
    for (const auto& s : kSquelch) {
        const std::uint8_t byte = r[s.offset];
        const bool known = ctcss ? ctcssTextOf(byte).has_value() : dcsTextOf(byte, dcsPolarity).has_value();
        if (!known)
            return Failure{
                // The two-string arg call fills %1 and %2 together, and the numbers then take %3
                // and %4 in order.
                readRefusal(QStringLiteral("код %1 %2 %3 в канале %4 по порядку.")
                                .arg(QString::fromLatin1(ctcss ? "CTCSS" : "DCS"), QString::fromUtf8(s.name))
                                .arg(byte)
                                .arg(recordIndex + 1))};
    }
    return {};
}
