/*
 * Turns the bytes of a station read into the image, the settings lines and the channel table.
 * decodeReadStream runs the whole path: sizes and ranges are checked on a local copy of the image,
 * the profile of the received band is selected, and the rows are then decoded with it. The program
 * state changes only after the last check has passed. The smaller functions do one step each and
 * keep nothing between calls, so a caller that uses them singly has to keep the same order: store,
 * validate, decode.
 */
#include "programmer/plan/image_decode.h"

#include "common/hex_byte.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/station/code_tables.h"
#include "programmer/station/frequency_code.h"

namespace {

QString refusal(const QString& what) {
    return QStringLiteral("Станция передала данные вне допустимых значений: %1").arg(what);
}

QString plusMinus(bool plus) {
    return plus ? QStringLiteral("+") : QStringLiteral("-");
}

// Identifier symbols: 0..9, A..D, then "#" for 14 and "*" for 15, as typed.
QChar idSymbol(unsigned nibble) {
    // The mask keeps the index within the 16 symbols and lets idNumberLine pass a whole byte to
    // get its low half.
    static const char kSymbols[] = "0123456789ABCD#*";
    return QLatin1Char(kSymbols[nibble & 0x0F]);
}

// Brightness goes to the station as 5L - 4; a level comes back as the level.
QString brightnessText(std::uint8_t byte) {
    // Undoes 5L - 4 for the bytes 1, 6, 11, 16 and 21, which give levels 1 to 5: 11 becomes (11 +
    // 4) / 5 = 3. A byte off that grid, such as 7, is shown unchanged.
    if (byte >= 1 && byte <= 21 && (byte + 4) % 5 == 0) return QString::number((byte + 4) / 5);
    return QString::number(byte);
}

// One bit decides for both squelch bytes of the record, receive and transmit, whether they are
// CTCSS or DCS codes.
bool ctcssMode(const ChannelRecord& r) {
    return (r[record::Flags] & 0x08) != 0;
}

FrequencyCode codeAt(const ChannelRecord& r, int offset) {
    return {r[offset], r[offset + 1], r[offset + 2]};
}

}  // namespace

// Copies without checking anything, so validateReadGeneral has to run before ChannelCount or
// SpecialChannelIndex is used as a bound or an index.
void storeReadGeneral(std::span<const std::uint8_t, kReadGeneralSize> b, StationImage& image) {
    for (int i = 0; i < 3; ++i) image.SerialNumber[i] = b[readpos::SerialNumber + i];
    image.Brightness = b[readpos::Brightness];
    image.Volume = b[readpos::Volume];
    image.ChannelCount = b[readpos::ChannelCount];
    image.KeyBeep = b[readpos::KeyBeep];
    image.SpecialChannelIndex = b[readpos::SpecialChannelIndex];
    for (int i = 0; i < 10; ++i) image.Tones[i] = b[readpos::Tones + i];
    image.FvCode = b[readpos::FvCode];
    image.MinVolume = b[readpos::MinVolume];
    image.DcsPolarity = b[readpos::DcsPolarity];
    image.FeatureFlags = b[readpos::FeatureFlags];
    image.ModuleType = b[readpos::ModuleType];
    image.BandCode = b[readpos::BandCode];
}

std::optional<QString> validateReadGeneral(const StationImage& image) {
    if (image.ChannelCount == 0 || image.ChannelCount > kMaxChannels)
        return refusal(QStringLiteral("число каналов %1 (допустимо от 1 до %2).")
                           .arg(image.ChannelCount)
                           .arg(kMaxChannels));
    // The index counts from 0 and the message from 1: with 5 channels index 4 is the last one
    // allowed, and index 5 is reported as position 6.
    if (image.SpecialChannelIndex >= image.ChannelCount)
        return refusal(QStringLiteral("спец. канал в позиции %1 при %2 каналах.")
                           .arg(image.SpecialChannelIndex + 1)
                           .arg(image.ChannelCount));
    return std::nullopt;
}

// Looks up both squelch bytes in the table that the record's mode bit selects. The DCS lookup also
// takes the polarity, so the general block must be stored before its records are checked.
std::optional<QString> validateChannelRecord(const ChannelRecord& r, std::uint8_t dcsPolarity,
                                             int recordIndex) {
    static constexpr struct {
        int offset;
        const char* name;
    } kSquelch[] = {{record::RxSquelchCode, "приема"}, {record::TxSquelchCode, "передачи"}};
    for (const auto& s : kSquelch) {
        const std::uint8_t byte = r[s.offset];
        if (ctcssMode(r)) {
            if (!ctcssTextOf(byte))
                return refusal(QStringLiteral("код CTCSS %1 %2 в канале %3 по порядку.")
                                   .arg(QString::fromUtf8(s.name))
                                   .arg(byte)
                                   .arg(recordIndex + 1));
        } else if (!dcsTextOf(byte, dcsPolarity)) {
            return refusal(QStringLiteral("код DCS %1 %2 в канале %3 по порядку.")
                               .arg(QString::fromUtf8(s.name))
                               .arg(byte)
                               .arg(recordIndex + 1));
        }
    }
    return std::nullopt;
}

QString serialNumberLine(const std::array<std::uint8_t, 3>& serial) {
    return QStringLiteral("Серийный номер=") + HexByte(serial[0]) + HexByte(serial[1]) + HexByte(serial[2]);
}

QString idNumberLine(std::uint8_t high, std::uint8_t low) {
    // Four symbols, high half of each byte first: 0x12 and 0xEF give "12#*".
    QString text = QStringLiteral("Id_номер=");
    text += idSymbol(high >> 4);
    text += idSymbol(high);
    text += idSymbol(low >> 4);
    text += idSymbol(low);
    return text;
}

QString toneLine(int n, std::uint8_t byte) {
    // The station holds tones in tens, so byte 199 reads as 1990 and 255 gives the largest value,
    // 2550.
    return QStringLiteral("Тон%1=%2").arg(n).arg(byte * 10);
}

QStringList settingsTailLines(const StationImage& image) {
    // The four P_ lines are constants; the rest comes from the image. KeyBeep and DcsPolarity show
    // "+" for exactly 200 and "-" for any other value, while the last three lines each test one
    // bit of FeatureFlags.
    return {
        QStringLiteral("P_1=5"),
        QStringLiteral("P_2=10"),
        QStringLiteral("P_3=25"),
        QStringLiteral("P_4=40"),
        QStringLiteral("Яркость диодов=") + brightnessText(image.Brightness),
        QStringLiteral("Громкость=%1").arg(image.Volume),
        QStringLiteral("МинГромкость=%1").arg(image.MinVolume),
        QStringLiteral("Пик_кнопок=") + plusMinus(image.KeyBeep == 200),
        QStringLiteral("ФВ=") + HexByte(image.FvCode),
        QStringLiteral("Код_DCS=") + plusMinus(image.DcsPolarity == 200),
        QStringLiteral("Ф_Скан=") + plusMinus(image.FeatureFlags & 0x02),
        QStringLiteral("Ф_V=") + plusMinus(image.FeatureFlags & 0x04),
        QStringLiteral("ВУ=") + plusMinus(image.FeatureFlags & 0x10),
    };
}

QString specialChannelLine(const StationImage& image) {
    QString text = QStringLiteral("СК=");
    const int index = image.SpecialChannelIndex;
    // The records must already be in the image, because the line shows the channel number stored
    // there and not the index. An index outside the used records leaves the value empty.
    if (index < usedRecordCount(image)) text += QString::number(image.Channels[index][record::ChannelNumber]);
    return text;
}

QStringList readSettingsLines(const StationImage& image) {
    // The identifier comes from image.IdNumber, high byte first, whereas decodeReadStream takes it
    // from the received bytes and leaves IdNumber alone.
    QStringList lines{QString::fromUtf8(kSettingsHeader), serialNumberLine(image.SerialNumber),
                      idNumberLine(static_cast<std::uint8_t>(image.IdNumber >> 8),
                                   static_cast<std::uint8_t>(image.IdNumber & 0xFF))};
    for (int n = 1; n <= 10; ++n) lines << toneLine(n, image.Tones[n - 1]);
    lines << settingsTailLines(image) << specialChannelLine(image);
    return lines;
}

ChannelRow decodeChannelRecord(const ChannelRecord& r, std::uint8_t dcsPolarity,
                               const CurrentProfile& profile) {
    const QString none = QStringLiteral("Нет");
    const std::uint8_t flags = r[record::Flags];
    ChannelRow row;
    row[Column::Number] = QString::number(r[record::ChannelNumber]);
    row[Column::Rx] = frequencyCellText(codeAt(r, record::RxCode), Direction::Receive, profile);
    row[Column::Tx] = frequencyCellText(codeAt(r, record::TxCode), Direction::Transmit, profile);
    // Example: flags 0x46 give scan on, active on, spacing 12,5 and, with 0x08 clear, DCS codes.
    // The idTone bit is inverted: 0x80 clear means the box is ticked.
    row.scan = flags & 0x02;
    row.active = flags & 0x04;
    row.idTone = !(flags & 0x80);
    row[Column::Spacing] = (flags & 0x40) ? QStringLiteral("12,5") : QStringLiteral("25");
    const std::uint8_t rx = r[record::RxSquelchCode];
    const std::uint8_t tx = r[record::TxSquelchCode];
    if (ctcssMode(r)) {
        // A code missing from the table gives an empty cell here; decodeReadStream has refused
        // such records earlier through validateChannelRecord.
        row[Column::CtcRx] = ctcssTextOf(rx).value_or(QString());
        row[Column::CtcTx] = ctcssTextOf(tx).value_or(QString());
        row[Column::DcsRx] = none;
        row[Column::DcsTx] = none;
    } else {
        row[Column::CtcRx] = none;
        row[Column::CtcTx] = none;
        row[Column::DcsRx] = dcsTextOf(rx, dcsPolarity).value_or(QString());
        row[Column::DcsTx] = dcsTextOf(tx, dcsPolarity).value_or(QString());
    }
    const auto tone = [&](std::uint8_t b) { return (b >= 1 && b <= 10) ? QString::number(b) : none; };
    row[Column::ToneRx] = tone(r[record::RxTone]);
    row[Column::ToneTx] = tone(r[record::TxTone]);
    row[Column::Squelch] = QString::number(r[record::SquelchLevel]);
    row[Column::PowerMin] = QString::number(r[record::PowerMin]);
    row[Column::PowerMax] = QString::number(r[record::PowerMax]);
    const std::uint8_t txOff = r[record::TxOffFlags];
    // Both bits are active when clear, and the later test wins: 0x05 gives "Норм", 0x01 gives
    // "OFF", 0x04 and 0x00 both give "RSSI".
    QString mode = QStringLiteral("Норм");
    if (!(txOff & 0x04)) mode = QStringLiteral("OFF");
    if (!(txOff & 0x01)) mode = QStringLiteral("RSSI");
    row[Column::TxOff] = mode;
    const std::uint8_t time = r[record::TimeValue];
    row[Column::Time] = time == 0 ? none : QString::number(time);
    return row;
}

std::optional<QString> decodeReadStream(std::span<const std::uint8_t> stream, ProgrammerState& state) {
    // The fixed-size view taken below needs at least this many bytes, so the size is tested first.
    if (stream.size() < static_cast<std::size_t>(kReadGeneralSize))
        return refusal(QStringLiteral("получено %1 байт, общий блок занимает %2.")
                           .arg(stream.size())
                           .arg(kReadGeneralSize));
    // All storing and checking happens in this copy, which is why a refusal leaves the state
    // untouched. Starting from the current image also keeps IdNumber and the records past the
    // received count.
    StationImage image = state.image;
    storeReadGeneral(stream.first<kReadGeneralSize>(), image);
    if (auto fault = validateReadGeneral(image)) return fault;
    const int count = image.ChannelCount;
    // The full length depends on the channel count, so it can be worked out only once that count
    // has been validated. Bytes beyond it are ignored.
    const auto needed = static_cast<std::size_t>(readStreamSize(count));
    if (stream.size() < needed)
        return refusal(QStringLiteral("получено %1 байт вместо %2 для %3 каналов.")
                           .arg(stream.size())
                           .arg(needed)
                           .arg(count));
    for (int i = 0; i < count; ++i) {
        // Record i starts right after the general block and the i records before it; the size
        // check above keeps the last one inside the stream.
        const auto bytes = stream.subspan(kReadGeneralSize + i * kRecordSize, kRecordSize);
        std::copy(bytes.begin(), bytes.end(), image.Channels[i].begin());
        if (auto fault = validateChannelRecord(image.Channels[i], image.DcsPolarity, i)) return fault;
    }

    // The read's own order: the settings lines first, then the profile of the
    // received band code, whose arithmetic decodes the frequencies.
    QStringList lines{QString::fromUtf8(kSettingsHeader), serialNumberLine(image.SerialNumber),
                      idNumberLine(stream[readpos::IdHigh], stream[readpos::IdLow])};
    for (int n = 1; n <= 10; ++n) lines << toneLine(n, image.Tones[n - 1]);
    lines << settingsTailLines(image);
    // Nothing can be refused from here on. The profile must be selected before the loop below,
    // since decodeChannelRecord reads state.profile to turn codes into frequencies.
    state.image = image;
    SelectProfileByBandCode(state, image.BandCode);
    state.image.BandCode = state.BandCode;  // a received 2 stands as 1, as the profile has it
    state.ModuleType = image.ModuleType;
    ChannelTable table;
    table.headers = standardHeaders();
    table.rows.reserve(count);
    for (int i = 0; i < count; ++i)
        table.rows.push_back(decodeChannelRecord(image.Channels[i], image.DcsPolarity, state.profile));
    lines << specialChannelLine(image);
    state.table = std::move(table);
    state.generalSettings = lines;
    return std::nullopt;
}
