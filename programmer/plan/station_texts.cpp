/*
 * Builds the texts shown for a station's values, along two separate paths. A channel record is
 * decoded against the profile and becomes a table row in channelRow. The general block becomes the
 * settings lines: readSettingsLines calls the small line builders and fixes their order. Nothing
 * here changes the image or keeps state between calls.
 */
#include "programmer/plan/station_texts.h"

#include "common/hex_byte.h"
#include "common/number_text.h"
#include "programmer/station/code_tables.h"
#include "programmer/station/image_streams.h"

namespace {

QString plusMinus(bool plus) {
    return plus ? QStringLiteral("+") : QStringLiteral("-");
}

// Identifier symbols: 0..9, A..D, then "#" for 14 and "*" for 15, as typed.
QChar idSymbol(unsigned nibble) {
    static const char kSymbols[] = "0123456789ABCD#*";
    // The mask keeps the low four bits, so a caller may pass a whole byte to get its lower symbol.
    return QLatin1Char(kSymbols[nibble & 0x0F]);
}

QString frequencyText(const std::optional<double>& kHz, const char* marker) {
    // No frequency means a repeater channel, shown by the marker of its direction.
    return kHz ? formatFixed(*kHz, 2, 6) : QString::fromUtf8(marker);
}

}  // namespace

ChannelRow channelRow(const ChannelValues& v, std::uint8_t dcsPolarity, const StationProfile&) {
    const QString none = QStringLiteral("Нет");
    ChannelRow row;
    row[Column::Number] = QString::number(v.number);
    row[Column::Rx] = frequencyText(v.rxKHz, kRepeaterRxMarker);
    row[Column::Tx] = frequencyText(v.txKHz, kRepeaterTxMarker);
    row.scan = v.scan;
    row.active = v.active;
    row.idTone = v.idTone;
    row[Column::Spacing] = v.narrow ? QStringLiteral("12,5") : QStringLiteral("25");
    // A byte the table does not know gives an empty cell, which keeps it apart from "Нет", the
    // text for no code.
    const auto ctcss = [](std::uint8_t b) { return ctcssTextOf(b).value_or(QString()); };
    const auto dcs = [&](std::uint8_t b) { return dcsTextOf(b, dcsPolarity).value_or(QString()); };
    // The same two squelch bytes serve both modes, and v.ctcss decides which table reads them. The
    // columns of the other mode get "Нет", so a row never shows CTCSS and DCS codes together.
    row[Column::CtcRx] = v.ctcss ? ctcss(v.rxSquelch) : none;
    row[Column::CtcTx] = v.ctcss ? ctcss(v.txSquelch) : none;
    row[Column::DcsRx] = v.ctcss ? none : dcs(v.rxSquelch);
    row[Column::DcsTx] = v.ctcss ? none : dcs(v.txSquelch);
    const auto number = [&](const std::optional<std::uint8_t>& n) { return n ? QString::number(*n) : none; };
    row[Column::ToneRx] = number(v.rxTone);
    row[Column::ToneTx] = number(v.txTone);
    row[Column::Squelch] = QString::number(v.squelchLevel);
    row[Column::PowerMin] = QString::number(v.powerMin);
    row[Column::PowerMax] = QString::number(v.powerMax);
    static const QString kTxOff[] = {QStringLiteral("Норм"), QStringLiteral("RSSI"), QStringLiteral("OFF")};
    // The enum value is the index, so the texts must stay in the order of its values 0, 1 and 2.
    row[Column::TxOff] = kTxOff[static_cast<int>(v.txOff)];
    row[Column::Time] = number(v.time);
    return row;
}

ChannelRow channelRowOfRecord(const ChannelRecord& record, std::uint8_t dcsPolarity,
                              const StationProfile& profile) {
    return channelRow(decodeChannelRecord(record, profile), dcsPolarity, profile);
}

QString serialNumberLine(const std::array<std::uint8_t, 3>& serial) {
    return QStringLiteral("Серийный номер=") + HexByte(serial[0]) + HexByte(serial[1]) + HexByte(serial[2]);
}

QString idNumberLine(std::uint8_t high, std::uint8_t low) {
    QString text = QStringLiteral("Id_номер=");
    text += idSymbol(high >> 4);
    // With high 0x12 the shift above gave "1" and the masked byte gives "2". A low byte of 0xEF
    // then adds "#" for 14 and "*" for 15.
    text += idSymbol(high);
    text += idSymbol(low >> 4);
    text += idSymbol(low);
    return text;
}

QString toneLine(int n, std::uint8_t byte) {
    // The byte counts tens of hertz: 199 gives 1990, and the largest byte, 255, gives 2550, the
    // upper end of the accepted tone range.
    return QStringLiteral("Тон%1=%2").arg(n).arg(byte * 10);
}

QStringList settingsTailLines(const StationImage& image) {
    const GeneralValues g = decodeGeneralBlock(image);
    // The four P lines are fixed texts and do not depend on the image; the lines after them do.
    return {
        QStringLiteral("P_1=5"),
        QStringLiteral("P_2=10"),
        QStringLiteral("P_3=25"),
        QStringLiteral("P_4=40"),
        QStringLiteral("Яркость диодов=%1").arg(g.brightness),
        QStringLiteral("Громкость=%1").arg(g.volume),
        QStringLiteral("МинГромкость=%1").arg(g.minVolume),
        QStringLiteral("Пик_кнопок=") + plusMinus(g.keyBeep),
        QStringLiteral("ФВ=") + HexByte(image.FvCode),
        QStringLiteral("Код_DCS=") + plusMinus(g.dcsPlus),
        QStringLiteral("Ф_Скан=") + plusMinus(g.featureScan),
        QStringLiteral("Ф_V=") + plusMinus(g.featureV),
        QStringLiteral("ВУ=") + plusMinus(g.featureVu),
    };
}

QString specialChannelLine(const StationImage& image) {
    QString text = QStringLiteral("СК=");
    const int index = image.SpecialChannelIndex;
    // The index must fall within the used records. Otherwise the line stays "СК=" with no number,
    // instead of naming a slot that holds no channel. The number shown is the one stored in the
    // record, not the index.
    if (index < usedRecordCount(image)) text += QString::number(image.Channels[index][record::ChannelNumber]);
    return text;
}

QStringList readSettingsLines(const StationImage& image) {
    // The high byte of IdNumber goes first, so 0x12EF reads "12#*".
    QStringList lines{QString::fromUtf8(kSettingsHeader), serialNumberLine(image.SerialNumber),
                      idNumberLine(static_cast<std::uint8_t>(image.IdNumber >> 8),
                                   static_cast<std::uint8_t>(image.IdNumber & 0xFF))};
    for (int n = 1; n <= 10; ++n) lines << toneLine(n, image.Tones[n - 1]);
    // Three lines and ten tones stand before this; thirteen tail lines and the special channel
    // bring the total to 27.
    lines << settingsTailLines(image) << specialChannelLine(image);
    return lines;
}
