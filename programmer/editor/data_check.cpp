/*
 * Checks the programming plan and builds the station image from it in the same pass, stopping at
 * the first error with the message for the user. RunDataCheck() resets the result fields and runs
 * Check, which goes through the general settings first and then the table rows. The order matters:
 * the settings supply the row count and the DCS polarity that the rows are read with. The general
 * block is encoded last, once every row has passed. checkCopyOfPlan() does the same on a copy, so
 * that the plan shown stays as it is.
 */
#include "programmer/editor/data_check.h"

#include "common/number_text.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/plan/validation_table.h"
#include "programmer/station/code_tables.h"
#include "programmer/station/frequency_code.h"
#include "programmer/station/station_codec.h"

#include <algorithm>
#include <limits>

namespace {

// A stop: the message, and whether the error beep goes first.
struct Stop {
    QString message;
    bool beep = false;
};

// A cell read as an integer the way the platform converts it.
std::optional<Stop> cellInteger(const QString& text, int& out) {
    // An empty result means success here and in the other checks; out is written only then.
    const auto value = parseInteger(text);
    if (!value) return Stop{invalidIntegerMessage(text)};
    out = *value;
    return std::nullopt;
}

QString mhz(std::int32_t kHz) {
    // Divided as a floating-point number so that a fraction survives: 146500 kHz is 146.5 MHz.
    return formatGeneral(kHz / 1000.0);
}

// The sixteen symbols of an ID number fill one four-bit digit: 0-9 as they are, A-D in either case
// 10-13, # 14 and * 15. Anything else counts as 0 and is not reported.
int symbolValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'D') return u - u'A' + 10;
    if (u >= u'a' && u <= u'd') return u - u'a' + 10;
    if (u == u'#') return 14;
    if (u == u'*') return 15;
    return 0;
}

// The text is just this one-digit number.
bool isNumber(const QString& text, int digit) {
    return text.size() == 1 && text[0] == QLatin1Char(char('0' + digit));
}

// A picker column's value outside its list.
Stop notInList(int r, Column column, const QString& text) {
    return Stop{QStringLiteral("В строчке №%1 в колонке \"%2\" введено \"%3\": такого значения нет в списке")
                    .arg(r)
                    .arg(standardHeaders()[col(column)].trimmed(), text)};
}

// A picker column of numbers: the platform's message for a text that is no
// number, the list's for one outside it.
std::optional<Stop> listedNumber(const ChannelRow& row, int r, Column column, std::uint8_t& out) {
    const NumberColumn& rule = numberColumn(column);
    int value = 0;
    if (auto stop = cellInteger(row[column], value)) return stop;
    // The range is tested on the full integer, before the cast to eight bits could wrap a large
    // value into the list.
    if (value < rule.from || value > rule.to) return notInList(r, column, row[column]);
    out = static_cast<std::uint8_t>(value);
    return std::nullopt;
}

// "Нет" or a number of the column's list.
std::optional<Stop> optionalNumber(const ChannelRow& row, int r, Column column,
                                   std::optional<std::uint8_t>& out) {
    if (row[column] == QStringLiteral("Нет")) {
        // No value is kept apart from the number 0, which a column's list may hold.
        out.reset();
        return std::nullopt;
    }
    std::uint8_t value = 0;
    if (auto stop = listedNumber(row, r, column, value)) return stop;
    out = value;
    return std::nullopt;
}

class Check {
public:
    // The state and the ticks are held by reference and must outlive the check. The settings text
    // is parsed once, here, and each setting is read from that document.
    Check(ProgrammerState& state, const std::array<bool, 6>& ticks)
        : s_(state), img_(state.image), ticks_(ticks), doc_(settingsDocument(state.generalSettings)) {}

    std::optional<Stop> run();

private:
    std::optional<Stop> general(GeneralValues& g);
    std::optional<Stop> setting(const SettingKey& key, int n, GeneralValues& g);
    std::optional<Stop> channel(int r, ChannelValues& v);
    std::optional<Stop> frequency(const QString& text, int r, bool beep, std::optional<double>& out);

    ProgrammerState& s_;
    StationImage& img_;
    const std::array<bool, 6>& ticks_;
    IniDocument doc_;
};

std::optional<Stop> Check::run() {
    // Cleared first so that records beyond the last row stay zero and nothing of an earlier,
    // longer table remains. After a stop the image holds only the rows passed before it.
    for (auto& rec : img_.Channels) rec.fill(0);
    GeneralValues g;
    if (auto stop = general(g)) return stop;
    g.bandCode = s_.BandCode;
    g.moduleType = s_.ModuleType;  // nothing ticked: as it was
    // With several ticked the highest index wins: ticks at 1 and 4 give type 4.
    for (int i = 0; i < 6; ++i)
        if (ticks_[i]) g.moduleType = static_cast<std::uint8_t>(i);
    for (int r = 1; r <= g.channelCount; ++r) {
        ChannelValues v;
        // Rows are counted from 1 for the messages and from 0 in the image, so row 1 fills
        // Channels[0].
        if (auto stop = channel(r, v)) return stop;
        img_.Channels[r - 1] = encodeChannelRecord(v, s_.profile);
    }
    // Written back only after all rows have passed; a stop leaves the module type as it was.
    s_.ModuleType = g.moduleType;
    encodeGeneralBlock(g, img_);
    return std::nullopt;
}

std::optional<Stop> Check::general(GeneralValues& g) {
    // The order of kSettingKeys is part of the check: the volume has to come before the special
    // channel and the minimum volume, which use what it stores. A key with a count above 1 is read
    // once for each n from 1.
    for (const SettingKey& key : kSettingKeys)
        for (int n = 1; n <= key.count; ++n)
            if (auto stop = setting(key, n, g)) return stop;
    return std::nullopt;
}

// One key of the settings table: its form first, then what the value means
// for the image and the digit count.
std::optional<Stop> Check::setting(const SettingKey& key, int n, GeneralValues& g) {
    const auto fault = [&] { return Stop{settingMessage(key, n)}; };
    int number = 0;
    bool plus = false;
    QString text;
    switch (key.form) {
        case SettingForm::Integer:
        case SettingForm::ChannelNumber:
            number = settingInteger(doc_, key, n);
            // Only the Integer form is held to the key's range; a channel number passes here
            // whatever its value.
            if (key.form == SettingForm::Integer && !inSettingRange(key, number)) return fault();
            break;
        case SettingForm::Sign:
            text = settingText(doc_, key, n);
            if (!isSign(text)) return fault();
            plus = text == QLatin1String("+");
            break;
        case SettingForm::TwoDigitCode:
        case SettingForm::FourSymbols:
            text = settingText(doc_, key, n);
            break;
    }

    switch (key.field) {
        case SettingField::Brightness:
            g.brightness = static_cast<std::uint8_t>(number);
            break;
        case SettingField::Volume: {
            // Digits are added up over the settings: volume 7 adds 1, volume 12 adds 2.
            s_.SettingsDigitCount += number >= 10 ? 2 : 1;
            g.volume = static_cast<std::uint8_t>(number);
            // The table's size is checked between the volume and the key beep.
            const auto& rows = s_.table.rows;
            // Tested before the count is narrowed to eight bits and before run() indexes the
            // image's channel records with it.
            if (rows.size() > static_cast<std::size_t>(kMaxChannels))
                return Stop{QStringLiteral("В таблице %1 каналов, в радиостанции помещается не больше %2")
                                .arg(rows.size())
                                .arg(kMaxChannels)};
            g.channelCount = static_cast<std::uint8_t>(rows.size());
            break;
        }
        case SettingField::KeyBeep:
            g.keyBeep = plus;
            break;
        case SettingField::SpecialChannel: {
            const auto& rows = s_.table.rows;
            int index = -1;
            // Finds the row whose channel number equals the setting and stores its position, not
            // the number: with rows numbered 3, 7, 5 a setting of 7 gives index 1. The first of
            // two equal numbers wins. A cell that is no integer stops the check only if it stands
            // before the match.
            for (int r = 0; r < g.channelCount && index < 0; ++r) {
                int cell = 0;
                if (auto stop = cellInteger(rows[r][Column::Number], cell)) return stop;
                if (cell == number) index = r;
            }
            if (index < 0) return fault();
            // Counted on the zero-based index, so the tenth row adds 1 digit and the eleventh adds
            // 2.
            s_.SettingsDigitCount += index >= 10 ? 2 : 1;
            g.specialChannelIndex = static_cast<std::uint8_t>(index);
            break;
        }
        case SettingField::FvCode: {
            // The length is settled first because the two characters are then read as separate
            // digits, each with a list of its own: "37" is tested as 3 among the high digits and 7
            // among the low ones.
            if (text.size() != 2) return Stop{QString::fromUtf8(key.formMessage)};
            int d1 = 0, d2 = 0;
            if (auto stop = cellInteger(text.left(1), d1)) return stop;
            if (auto stop = cellInteger(text.mid(1, 1), d2)) return stop;
            const bool d1ok =
                std::find(std::begin(kFvHighDigits), std::end(kFvHighDigits), d1) != std::end(kFvHighDigits);
            const bool d2ok =
                std::find(std::begin(kFvLowDigits), std::end(kFvLowDigits), d2) != std::end(kFvLowDigits);
            if (!d1ok || !d2ok) return fault();
            s_.SettingsDigitCount += 2;
            g.fvHigh = static_cast<std::uint8_t>(d1);
            g.fvLow = static_cast<std::uint8_t>(d2);
            break;
        }
        case SettingField::MinVolume:
            s_.SettingsDigitCount += 1;
            g.minVolume = static_cast<std::uint8_t>(number);
            // Compared with the volume read earlier in the same pass: with volume 5 a minimum of 5
            // passes and 6 stops.
            if (number > g.volume)
                return Stop{QStringLiteral("Громкость не д.б. меньше минимального уровня громкости")};
            break;
        case SettingField::DcsSign:
            // Goes into the image at once, not with the general block at the end, because
            // channel() needs it before that block is encoded.
            g.dcsPlus = plus;
            // The DCS cells of the records are read with this polarity.
            img_.DcsPolarity = dcsPolarityByte(g.dcsPlus);
            break;
        case SettingField::FeatureScan:
            g.featureScan = plus;
            break;
        case SettingField::FeatureV:
            g.featureV = plus;
            break;
        case SettingField::FeatureVu:
            g.featureVu = plus;
            break;
        case SettingField::Tone:
            // A tone of 1750 adds 4 digits, one of 885 adds 3. The keys count from 1, the array
            // from 0.
            s_.SettingsDigitCount += number >= 1000 ? 4 : 3;
            g.tonesHz[n - 1] = number;
            break;
        case SettingField::IdNumber:
            // idNumberFromText() would quietly pad a short text or cut a long one, so the length
            // is refused here.
            if (text.size() != kIdNumberLength) return fault();
            g.idNumber = idNumberFromText(text);
            break;
    }
    return std::nullopt;
}

// Tests form, range and raster in that order. Only the raster stop carries the caller's beep,
// which channel() sets for the transmit frequency and not for the receive one.
std::optional<Stop> Check::frequency(const QString& text, int r, bool beep, std::optional<double>& out) {
    const auto f = parseDecimal(text);
    if (!f) return Stop{invalidFloatMessage(text)};
    const StationProfile& p = s_.profile;
    if (!inFrequencyRange(*f, p))
        return Stop{QStringLiteral("Ошибка в канале №") + QString::number(r) +
                    QStringLiteral(" частотный диапазон ") + mhz(p.lowerLimit) + QLatin1Char('-') +
                    mhz(p.upperLimit) + QStringLiteral(" MГц")};
    if (!onFrequencyRaster(*f)) return Stop{QStringLiteral("Частота должна быть кратна 6,25кГц"), beep};
    out = *f;
    return std::nullopt;
}

// Fills v cell by cell in a fixed order, which decides the message shown when a row has several
// errors. On a stop v is left half filled, and run() does not encode it.
std::optional<Stop> Check::channel(int r, ChannelValues& v) {
    const ChannelRow& row = s_.table.rows[r - 1];
    const QString none = QStringLiteral("Нет");
    v.active = row.active;
    v.idTone = row.idTone;
    v.scan = row.scan;

    // One choice for both directions: a DCS code in either cell switches the whole channel to DCS,
    // and the CTCSS cells are then not looked at. CTCSS on receive with DCS on transmit therefore
    // cannot be expressed.
    v.ctcss = row[Column::DcsRx] == none && row[Column::DcsTx] == none;
    static constexpr struct {
        Column ctc;
        Column dcs;
        std::uint8_t ChannelValues::*code;
    } kSquelch[] = {{Column::CtcRx, Column::DcsRx, &ChannelValues::rxSquelch},
                    {Column::CtcTx, Column::DcsTx, &ChannelValues::txSquelch}};
    for (const auto& sq : kSquelch) {
        const Column column = v.ctcss ? sq.ctc : sq.dcs;
        const QString& text = row[column];
        const auto byte = v.ctcss ? ctcssByteOf(text) : dcsByteOf(text, img_.DcsPolarity);
        if (!byte) return notInList(r, column, text);
        v.*sq.code = *byte;
    }

    if (auto stop = optionalNumber(row, r, Column::ToneRx, v.rxTone)) return stop;
    if (auto stop = optionalNumber(row, r, Column::ToneTx, v.txTone)) return stop;

    const QString& numberText = row[Column::Number];
    // One or two characters only, tested before the conversion, so that "100" gets the message
    // naming the row.
    if (numberText.isEmpty() || numberText.size() > 2)
        return Stop{QStringLiteral("В строчке №") + QString::number(r) +
                    QStringLiteral(" введен неправильный номер канала")};
    int number = 0;
    if (auto stop = cellInteger(numberText, number)) return stop;
    v.number = static_cast<std::uint8_t>(number);

    static constexpr struct {
        Column column;
        std::optional<double> ChannelValues::*kHz;
        const char* marker;
        const char* missing;
        bool beep;
    } kFrequencies[] = {
        {Column::Rx, &ChannelValues::rxKHz, kRepeaterRxMarker, " не введена частота приема", false},
        {Column::Tx, &ChannelValues::txKHz, kRepeaterTxMarker, " не введена частота передачи", true},
    };
    for (const auto& fq : kFrequencies) {
        const QString& text = row[fq.column];
        if (text.isEmpty())
            return Stop{QStringLiteral("В канале №") + QString::number(v.number) +
                        QString::fromUtf8(fq.missing)};
        static const QString kMarkers[] = {QString::fromUtf8(kRepeaterRxMarker),
                                           QString::fromUtf8(kRepeaterTxMarker)};
        // A column accepts only its own marker. It leaves the frequency without a value and skips
        // the range and raster tests.
        if (text == kMarkers[fq.column == Column::Rx ? 0 : 1]) {
            (v.*fq.kHz).reset();
            continue;
        }
        if (auto stop = frequency(text, r, fq.beep, v.*fq.kHz)) return stop;
    }

    if (auto stop = listedNumber(row, r, Column::Squelch, v.squelchLevel)) return stop;

    // Tested before the list, so that this level gets its own message even where the column's list
    // would allow it. The maximum power below is treated the same way.
    if (isNumber(row[Column::PowerMin], kRefusedPowerMin))
        return Stop{QStringLiteral("Не желательно использовать в минимальной мощности %1 уровень")
                        .arg(kRefusedPowerMin)};
    if (auto stop = listedNumber(row, r, Column::PowerMin, v.powerMin)) return stop;

    if (isNumber(row[Column::PowerMax], kRefusedPowerMax))
        return Stop{QStringLiteral("Не желательно использовать в максимальной мощности %1 уровень")
                        .arg(kRefusedPowerMax)};
    if (auto stop = listedNumber(row, r, Column::PowerMax, v.powerMax)) return stop;

    const QString& spacing = row[Column::Spacing];
    // Compared as text, with a decimal comma: "12.5" or "25,0" is refused.
    if (spacing != QLatin1String("12,5") && spacing != QLatin1String("25"))
        return notInList(r, Column::Spacing, spacing);
    v.narrow = spacing == QLatin1String("12,5");

    static const struct {
        QString text;
        TxOffMode mode;
    } kTxOff[] = {{QStringLiteral("Норм"), TxOffMode::Normal},
                  {QStringLiteral("RSSI"), TxOffMode::Rssi},
                  {QStringLiteral("OFF"), TxOffMode::Off}};
    // The match is exact, letter case included, so "off" is not in the list.
    const auto txOff = std::find_if(std::begin(kTxOff), std::end(kTxOff),
                                    [&](const auto& t) { return row[Column::TxOff] == t.text; });
    if (txOff == std::end(kTxOff)) return notInList(r, Column::TxOff, row[Column::TxOff]);
    v.txOff = txOff->mode;

    if (auto stop = optionalNumber(row, r, Column::Time, v.time)) return stop;
    return std::nullopt;
}

}  // namespace

std::uint16_t idNumberFromText(const QString& text) {
    std::uint16_t value = 0;
    // Packs four symbols, the first in the highest bits: "12A#" becomes 1, 2, 10, 14 and so
    // 0x12AE. Missing symbols count as 0, which makes "12" 0x1200; symbols after the fourth are
    // ignored.
    for (int i = 0; i < 4; ++i)
        value = static_cast<std::uint16_t>((value << 4) | (i < text.size() ? symbolValue(text[i]) : 0));
    return value;
}

CheckOutcome checkCopyOfPlan(const ProgrammerState& shown, StationImage& image) {
    ProgrammerState copy = shown;
    std::array<bool, 6> ticks{};
    // Ticks the type the plan already has, so the check keeps it. A type of 6 or more ticks
    // nothing, and run() then leaves it unchanged as well.
    if (copy.ModuleType < ticks.size()) ticks[copy.ModuleType] = true;
    const CheckOutcome outcome = RunDataCheck(copy, ticks);
    // Copied out even when the check stopped; the image is complete only if the outcome says so.
    image = copy.image;
    return outcome;
}

CheckOutcome RunDataCheck(ProgrammerState& state, const std::array<bool, 6>& moduleItemTicked) {
    // Cleared before anything is read, so that each stop leaves the plan unchecked. The digit
    // count starts again from 0 because setting() only adds to it; a second check would otherwise
    // double it.
    state.DataChecked = false;
    state.SettingsDigitCount = 0;
    Check check(state, moduleItemTicked);
    if (auto stop = check.run()) return {false, stop->message, stop->beep};
    state.DataChecked = true;
    return {true, QStringLiteral("Все данные введены верно."), false};
}
