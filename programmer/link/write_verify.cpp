#include "programmer/link/write_verify.h"

#include "programmer/plan/channel_table.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/plan/station_texts.h"
#include "programmer/station/image_streams.h"

#include <algorithm>

namespace {

// The general fields of a read stream and the settings keys that show them.
struct GeneralField {
    int position;
    int size;
    const char* key;
};
constexpr GeneralField kGeneralFields[] = {
    {readpos::Brightness, 1, "Яркость диодов"},
    {readpos::Volume, 1, "Громкость"},
    {readpos::ChannelCount, 1, "Число каналов"},
    {readpos::KeyBeep, 1, "Пик_кнопок"},
    {readpos::SpecialChannelIndex, 1, "СК"},
    {readpos::IdHigh, 2, "Id_номер"},
    {readpos::Tones + 0, 1, "Тон1"}, {readpos::Tones + 1, 1, "Тон2"}, {readpos::Tones + 2, 1, "Тон3"},
    {readpos::Tones + 3, 1, "Тон4"}, {readpos::Tones + 4, 1, "Тон5"}, {readpos::Tones + 5, 1, "Тон6"},
    {readpos::Tones + 6, 1, "Тон7"}, {readpos::Tones + 7, 1, "Тон8"}, {readpos::Tones + 8, 1, "Тон9"},
    {readpos::Tones + 9, 1, "Тон10"},
    {readpos::FvCode, 1, "ФВ"},
    {readpos::MinVolume, 1, "МинГромкость"},
    {readpos::DcsPolarity, 1, "Код_DCS"},
    {readpos::FeatureFlags, 1, "Ф_Скан, Ф_V, ВУ"},
    {readpos::ModuleType, 1, "ТипВУ"},
    {readpos::BandCode, 1, "Тип"},
};

QString difference(const QString& what, const QString& written, const QString& held) {
    return QStringLiteral("%1: записано %2, в станции %3").arg(what, written, held);
}

// "key=value" lines as key -> value.
QString lineValue(const QStringList& lines, const QString& key) {
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : lines)
        if (line.startsWith(prefix)) return line.mid(prefix.size());
    return {};
}

QString bytesText(std::span<const std::uint8_t> bytes) {
    QStringList parts;
    for (const std::uint8_t b : bytes) parts << QString::number(b);
    return parts.join(QLatin1Char(' '));
}

// The value of a general field as the settings text shows it, else its bytes.
QString generalValue(const GeneralField& field, const QStringList& lines, std::span<const std::uint8_t> stream) {
    QStringList keys = QString::fromUtf8(field.key).split(QStringLiteral(", "));
    QStringList values;
    for (const QString& key : keys) {
        const QString value = lineValue(lines, key);
        if (value.isEmpty()) return bytesText(stream.subspan(static_cast<std::size_t>(field.position), field.size));
        values << (keys.size() > 1 ? key + QLatin1Char('=') + value : value);
    }
    return values.join(QStringLiteral(", "));
}

QString boxText(bool on) { return on ? QStringLiteral("да") : QStringLiteral("нет"); }

// The differences of one record, by column; by byte where the columns agree.
QStringList recordDifferences(const ChannelRecord& written, const ChannelRecord& held, std::uint8_t dcsPolarity,
                              const CurrentProfile& profile) {
    QStringList found;
    const ChannelRow w = channelRowOfRecord(written, dcsPolarity, profile);
    const ChannelRow h = channelRowOfRecord(held, dcsPolarity, profile);
    const QString channel = QStringLiteral("Канал %1").arg(written[record::ChannelNumber]);
    const auto headers = standardHeaders();
    for (int c = 0; c < kColumnCount; ++c) {
        const QString name = channel + QStringLiteral(", ") + headers[c].trimmed();
        const auto column = static_cast<Column>(c);
        if (column == Column::Scan && w.scan != h.scan) found << difference(name, boxText(w.scan), boxText(h.scan));
        else if (column == Column::IdTone && w.idTone != h.idTone)
            found << difference(name, boxText(w.idTone), boxText(h.idTone));
        else if (column == Column::Active && w.active != h.active)
            found << difference(name, boxText(w.active), boxText(h.active));
        else if (w.cells[c] != h.cells[c])
            found << difference(name, w.cells[c], h.cells[c]);
    }
    if (found.isEmpty())
        for (int k = 0; k < kRecordSize; ++k)
            if (written[k] != held[k])
                found << difference(channel + QStringLiteral(", байт %1 записи").arg(k), QString::number(written[k]),
                                    QString::number(held[k]));
    return found;
}

}  // namespace

QStringList writeDifferences(const StationImage& written, std::span<const std::uint8_t> readBack) {
    QStringList found;
    const std::vector<std::uint8_t> expected = readStream(written);
    if (readBack.size() < static_cast<std::size_t>(kReadGeneralSize)) {
        found << QStringLiteral("Станция вернула %1 байт вместо %2").arg(readBack.size()).arg(expected.size());
        return found;
    }
    // The settings texts of both sides, for naming general values.
    StationImage held = written;
    storeReadGeneral(readBack.first<kReadGeneralSize>(), held);
    held.IdNumber = static_cast<std::uint16_t>(readBack[readpos::IdHigh] << 8 | readBack[readpos::IdLow]);
    const QStringList writtenLines = readSettingsLines(written);
    const QStringList heldLines = readSettingsLines(held);
    for (const GeneralField& field : kGeneralFields) {
        const auto at = static_cast<std::size_t>(field.position);
        const auto size = static_cast<std::size_t>(field.size);
        if (std::equal(expected.begin() + field.position, expected.begin() + field.position + field.size,
                       readBack.begin() + field.position))
            continue;
        QString w = generalValue(field, writtenLines, std::span(expected).subspan(at, size));
        QString h = generalValue(field, heldLines, readBack.subspan(at, size));
        if (w == h) {  // the texts hide the difference: show the bytes
            w = bytesText(std::span(expected).subspan(at, size));
            h = bytesText(readBack.subspan(at, size));
        }
        found << difference(QString::fromUtf8(field.key), w, h);
    }

    ProgrammerState decoding;
    SelectProfileByBandCode(decoding, written.BandCode);
    const int count = std::min<int>(usedRecordCount(written), readBack[readpos::ChannelCount]);
    for (int i = 0; i < count; ++i) {
        const auto start = static_cast<std::size_t>(kReadGeneralSize + i * kRecordSize);
        if (readBack.size() < start + kRecordSize) {
            found << QStringLiteral("Станция вернула %1 байт вместо %2").arg(readBack.size()).arg(expected.size());
            break;
        }
        ChannelRecord heldRecord{};
        std::copy_n(readBack.begin() + static_cast<std::ptrdiff_t>(start), kRecordSize, heldRecord.begin());
        const ChannelRecord& writtenRecord = written.Channels[static_cast<std::size_t>(i)];
        if (heldRecord != writtenRecord)
            found << recordDifferences(writtenRecord, heldRecord, written.DcsPolarity, decoding.profile);
    }
    return found;
}
