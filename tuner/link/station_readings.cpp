/*
 * Fetches readings by running link sequences and formats them as text for display. Each reader
 * blocks its thread until the run ends, then looks at how it ended before it uses any byte. The
 * DAC, date and power readers give nothing for an incomplete run, while the serial number read
 * returns its bytes together with a flag.
 */
#include "tuner/link/station_readings.h"

#include "common/number_text.h"

#include <utility>

namespace tuner {

std::optional<DacValues> DacReadback(TunerLink& link) {
    const auto result = link.run(dacReadbackSequence(), {}, TunerLink::neverStop);
    // A Receive step that falls short leaves the run uncompleted, so past this check every byte
    // asked for is there to index.
    if (!result.completed) return std::nullopt;
    DacValues values{};
    for (int i = 0; i < kDacValueCount; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(result.received[i]);
    return values;
}

SerialNumberRead readSerialNumber(TunerLink& link, bool stopAtFirstMissing) {
    SerialNumberRead read;
    read.allCame = true;
    for (int i = 1; i <= kSerialNumberByteCount; ++i) {
        const auto argument = static_cast<std::uint8_t>(i);
        const auto result = link.run(serialByteSequence(), std::span(&argument, 1), TunerLink::neverStop);
        // When the reply stayed away this is still an older byte, so the bytes count only together
        // with allCame.
        read.bytes[static_cast<std::size_t>(i - 1)] = link.LastReply();
        read.allCame = read.allCame && result.completed && result.missingReplies == 0;
        if (link.lineLost() || result.cancelled || (stopAtFirstMissing && !read.allCame)) break;
    }
    read.allCame = read.allCame && !link.lineLost();
    return read;
}

std::optional<ProcessorDateBytes> readProcessorDate(TunerLink& link) {
    const auto result = link.run(processorDateSequence(), {}, TunerLink::neverStop);
    if (!result.completed) return std::nullopt;
    ProcessorDateBytes date{};
    for (int i = 0; i < kProcessorDateByteCount; ++i)
        date[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(result.received[i]);
    return date;
}

StationIdentity readStationIdentity(TunerLink& link) {
    // This must be a copy, because replyLostHandler() returns a reference to the member that the
    // next line clears. The handler is put back once both reads are over.
    const auto report = link.replyLostHandler();
    link.setReplyLostHandler({});
    StationIdentity identity;
    if (const auto serial = readSerialNumber(link, true); serial.allCame) identity.serial = serial.bytes;
    if (!link.lineLost() && !link.cancelled()) identity.date = readProcessorDate(link);
    link.setReplyLostHandler(report);
    return identity;
}

std::optional<ReflForw> readReflForw(TunerLink& link) {
    const auto result = link.run(reflForwSequence(), {}, TunerLink::stopAtFirstMissing);
    if (!result.completed) return std::nullopt;
    // Stopping at the first missing reply means a completed run holds only bytes that came.
    // Indexes count from 0, so 2 and 5 are the third and sixth replies.
    return ReflForw{result.replies[2], result.replies[5]};
}

QString dacValueText(std::uint8_t value) {
    return QString::number(value) + QLatin1Char('=') + formatFixed(value * 5.0 / 255.0, 2, 3) +
           QStringLiteral("В  ");
}

QStringList dacReadbackLines(const DacValues& r) {
    QString line1 = QStringLiteral("P1=") + dacValueText(r[0]);
    QString line2 = QStringLiteral("POW=") + dacValueText(r[3]);
    // Must run after both lines got the same column: the shorter one is filled up, so the next
    // labels start level. With equal values "P1=" is one character shorter than "POW=" and gains
    // one space.
    const auto pad = [&] {
        const auto width = std::max(line1.size(), line2.size());
        line1 = line1.leftJustified(width);
        line2 = line2.leftJustified(width);
    };
    pad();
    line1 += QStringLiteral("MOD1=") + dacValueText(r[5]);
    line2 += QStringLiteral("MOD2=") + dacValueText(r[4]);
    pad();
    line1 += QStringLiteral("TUN=") + dacValueText(r[1]);
    line2 += QStringLiteral("CORF=") + dacValueText(r[2]);
    pad();
    const QString line3 =
        QStringLiteral("VC=") + dacValueText(r[7]) + QStringLiteral("AF1=") + dacValueText(r[6]);
    return {line1, line2, line3};
}

QString reflForwText(const ReflForw& values) {
    return QStringLiteral("REFL= %1     FORW= %2").arg(values.refl).arg(values.forw);
}

}  // namespace tuner
