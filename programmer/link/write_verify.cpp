/*
 * Compares the image that was written with the one read back and words each difference for the
 * user. writeDifferences walks kVerifiedFields for the general bytes first, then the channel
 * records used in both images. Equality is decided on bytes; the texts serve to name what differs,
 * and where they come out equal the numbers of the bytes are shown instead.
 */
#include "programmer/link/write_verify.h"

#include "programmer/plan/channel_table.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/plan/station_texts.h"
#include "programmer/station/image_streams.h"

#include <algorithm>

namespace {

// The general fields in the order of a read and the settings keys that show
// them; a tone is one byte of its field.
struct VerifiedField {
    GeneralField field;
    // The first byte within the field; size says how many follow from there. {Tones, 3, 1} is the
    // fourth tone alone, {IdNumber, 0, 2} two bytes reported as one entry.
    int first;
    int size;
    // One settings key, or several joined by ", " where one byte holds them all; generalValue
    // splits at exactly that separator.
    const char* key;
};
// Differences are reported in this order, and a general field without an entry here is not
// compared.
constexpr VerifiedField kVerifiedFields[] = {
    {GeneralField::Brightness, 0, 1, "Яркость диодов"},
    {GeneralField::Volume, 0, 1, "Громкость"},
    {GeneralField::ChannelCount, 0, 1, "Число каналов"},
    {GeneralField::KeyBeep, 0, 1, "Пик_кнопок"},
    {GeneralField::SpecialChannelIndex, 0, 1, "СК"},
    {GeneralField::IdNumber, 0, 2, "Id_номер"},
    {GeneralField::Tones, 0, 1, "Тон1"},
    {GeneralField::Tones, 1, 1, "Тон2"},
    {GeneralField::Tones, 2, 1, "Тон3"},
    {GeneralField::Tones, 3, 1, "Тон4"},
    {GeneralField::Tones, 4, 1, "Тон5"},
    {GeneralField::Tones, 5, 1, "Тон6"},
    {GeneralField::Tones, 6, 1, "Тон7"},
    {GeneralField::Tones, 7, 1, "Тон8"},
    {GeneralField::Tones, 8, 1, "Тон9"},
    {GeneralField::Tones, 9, 1, "Тон10"},
    {GeneralField::FvCode, 0, 1, "ФВ"},
    {GeneralField::MinVolume, 0, 1, "МинГромкость"},
    {GeneralField::DcsPolarity, 0, 1, "Код_DCS"},
    {GeneralField::FeatureFlags, 0, 1, "Ф_Скан, Ф_V, ВУ"},
    {GeneralField::ModuleType, 0, 1, "ТипВУ"},
    {GeneralField::BandCode, 0, 1, "Тип"},
};

QString difference(const QString& what, const QString& written, const QString& held) {
    return QStringLiteral("%1: записано %2, в станции %3").arg(what, written, held);
}

// "key=value" lines as key -> value.
QString lineValue(const QStringList& lines, const QString& key) {
    // The '=' is part of the prefix, so a search for "Тон1" does not stop at the line "Тон10=...".
    // A missing key gives an empty text.
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : lines)
        if (line.startsWith(prefix)) return line.mid(prefix.size());
    return {};
}

// A field's bytes as numbers, "12 34".
QString bytesText(const VerifiedField& field, const StationImage& image) {
    QStringList parts;
    for (int k = field.first; k < field.first + field.size; ++k)
        parts << QString::number(generalFieldByte(image, field.field, k));
    return parts.join(QLatin1Char(' '));
}

bool sameBytes(const VerifiedField& field, const StationImage& a, const StationImage& b) {
    for (int k = field.first; k < field.first + field.size; ++k)
        if (generalFieldByte(a, field.field, k) != generalFieldByte(b, field.field, k)) return false;
    return true;
}

// The value of a general field as the settings text shows it, else its bytes.
QString generalValue(const VerifiedField& field, const QStringList& lines, const StationImage& image) {
    QStringList keys = QString::fromUtf8(field.key).split(QStringLiteral(", "));
    QStringList values;
    for (const QString& key : keys) {
        const QString value = lineValue(lines, key);
        // One missing or empty value sends the whole field back to its byte numbers, so a
        // half-filled list is not shown.
        if (value.isEmpty()) return bytesText(field, image);
        // A single key needs no name beside its value; with several keys each value carries its
        // own.
        values << (keys.size() > 1 ? key + QLatin1Char('=') + value : value);
    }
    return values.join(QStringLiteral(", "));
}

QString boxText(bool on) {
    return on ? QStringLiteral("да") : QStringLiteral("нет");
}

// The differences of one record, by column; by byte where the columns agree.
QStringList recordDifferences(const ChannelRecord& written, const ChannelRecord& held,
                              std::uint8_t dcsPolarity, const StationProfile& profile) {
    QStringList found;
    // Both records are decoded with the same polarity and profile, so rows that differ do so
    // because of the record bytes.
    const ChannelRow w = channelRowOfRecord(written, dcsPolarity, profile);
    const ChannelRow h = channelRowOfRecord(held, dcsPolarity, profile);
    const QString channel = QStringLiteral("Канал %1").arg(written[record::ChannelNumber]);
    const auto headers = standardHeaders();
    for (int c = 0; c < kColumnCount; ++c) {
        const QString name = channel + QStringLiteral(", ") + headers[c].trimmed();
        const auto column = static_cast<Column>(c);
        // A box column whose states agree falls through to the last branch; its cells are empty on
        // both sides, so nothing is added there.
        if (column == Column::Scan && w.scan != h.scan)
            found << difference(name, boxText(w.scan), boxText(h.scan));
        else if (column == Column::IdTone && w.idTone != h.idTone)
            found << difference(name, boxText(w.idTone), boxText(h.idTone));
        else if (column == Column::Active && w.active != h.active)
            found << difference(name, boxText(w.active), boxText(h.active));
        else if (w.cells[c] != h.cells[c])
            found << difference(name, w.cells[c], h.cells[c]);
    }
    // Different bytes can decode to the same row. Naming them by index keeps such a difference
    // from being lost.
    if (found.isEmpty())
        for (int k = 0; k < kRecordSize; ++k)
            if (written[k] != held[k])
                found << difference(channel + QStringLiteral(", байт %1 записи").arg(k),
                                    QString::number(written[k]), QString::number(held[k]));
    return found;
}

}  // namespace

QStringList writeDifferences(const StationImage& written, const StationImage& held) {
    QStringList found;
    // The settings texts of both sides, for naming general values.
    const QStringList writtenLines = readSettingsLines(written);
    const QStringList heldLines = readSettingsLines(held);
    for (const VerifiedField& field : kVerifiedFields) {
        if (sameBytes(field, written, held)) continue;
        QString w = generalValue(field, writtenLines, written);
        QString h = generalValue(field, heldLines, held);
        if (w == h) {  // the texts hide the difference: show the bytes
            w = bytesText(field, written);
            h = bytesText(field, held);
        }
        found << difference(QString::fromUtf8(field.key), w, h);
    }

    // A scratch state, needed only for the profile that the written band code selects.
    ProgrammerState decoding;
    SelectProfileByBandCode(decoding, written.BandCode);
    // Only records used on both sides are compared: with 12 written and 10 held, the first 10.
    const int count = std::min(usedRecordCount(written), usedRecordCount(held));
    for (int i = 0; i < count; ++i) {
        const ChannelRecord& heldRecord = held.Channels[static_cast<std::size_t>(i)];
        const ChannelRecord& writtenRecord = written.Channels[static_cast<std::size_t>(i)];
        // The byte comparison comes first, so rows are decoded only for records that differ.
        if (heldRecord != writtenRecord)
            found << recordDifferences(writtenRecord, heldRecord, written.DcsPolarity, decoding.profile);
    }
    return found;
}
