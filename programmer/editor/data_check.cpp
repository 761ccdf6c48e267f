#include "programmer/editor/data_check.h"

#include "common/number_text.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/station/code_tables.h"
#include "programmer/station/frequency_code.h"
#include "programmer/station/station_codec.h"

#include <algorithm>
#include <limits>

namespace {

const QString kSection = QString::fromUtf8(kGeneralSection);

// A stop: the message, and whether the error beep goes first.
struct Stop {
    QString message;
    bool beep = false;
};

// The settings' integers: a decimal text, else the default.
int readSettingInteger(const IniDocument& doc, QStringView key, int def) {
    const auto text = doc.valueView(kSection, key);
    if (!text || text->isEmpty()) return def;
    const qsizetype digitsFrom = (text->front() == u'+' || text->front() == u'-') ? 1 : 0;
    if (digitsFrom == text->size()) return def;
    for (qsizetype i = digitsFrom; i < text->size(); ++i)
        if ((*text)[i] < u'0' || (*text)[i] > u'9') return def;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : def;
}

QString readSettingText(const IniDocument& doc, QStringView key, const char* def) {
    const auto text = doc.valueView(kSection, key);
    return text ? text->toString() : QString::fromUtf8(def);
}

// A cell read as an integer the way the platform converts it.
std::optional<Stop> cellInteger(const QString& text, int& out) {
    const auto value = parseInteger(text);
    if (!value) return Stop{invalidIntegerMessage(text)};
    out = *value;
    return std::nullopt;
}

QString mhz(std::int32_t kHz) {
    return formatGeneral(kHz / 1000.0);
}

int symbolValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'D') return u - u'A' + 10;
    if (u >= u'a' && u <= u'd') return u - u'a' + 10;
    if (u == u'#') return 14;
    if (u == u'*') return 15;
    return 0;
}

// A picker column's value outside its list.
Stop notInList(int r, Column column, const QString& text) {
    return Stop{QStringLiteral("В строчке №%1 в колонке \"%2\" введено \"%3\": такого значения нет в списке")
                    .arg(r)
                    .arg(standardHeaders()[col(column)].trimmed(), text)};
}

// A picker column of numbers from..to: the platform's message for a text
// that is no number, the list's for one outside it.
std::optional<Stop> listedNumber(const ChannelRow& row, int r, Column column, int from, int to, std::uint8_t& out) {
    int value = 0;
    if (auto stop = cellInteger(row[column], value)) return stop;
    if (value < from || value > to) return notInList(r, column, row[column]);
    out = static_cast<std::uint8_t>(value);
    return std::nullopt;
}

// "Нет" or a number from..to.
std::optional<Stop> optionalNumber(const ChannelRow& row, int r, Column column, int from, int to,
                                   std::optional<std::uint8_t>& out) {
    if (row[column] == QStringLiteral("Нет")) {
        out.reset();
        return std::nullopt;
    }
    std::uint8_t value = 0;
    if (auto stop = listedNumber(row, r, column, from, to, value)) return stop;
    out = value;
    return std::nullopt;
}

class Check {
public:
    Check(ProgrammerState& state, const std::array<bool, 6>& ticks)
        : s_(state), img_(state.image), ticks_(ticks), doc_(settingsDocument(state.generalSettings)) {}

    std::optional<Stop> run();

private:
    std::optional<Stop> general(GeneralValues& g);
    std::optional<Stop> channel(int r, ChannelValues& v);
    std::optional<Stop> frequency(const QString& text, int r, bool beep, std::optional<double>& out);

    ProgrammerState& s_;
    StationImage& img_;
    const std::array<bool, 6>& ticks_;
    IniDocument doc_;
};

std::optional<Stop> Check::run() {
    for (auto& rec : img_.Channels) rec.fill(0);
    GeneralValues g;
    if (auto stop = general(g)) return stop;
    g.bandCode = s_.BandCode;
    g.moduleType = s_.ModuleType;  // nothing ticked: as it was
    for (int i = 0; i < 6; ++i)
        if (ticks_[i]) g.moduleType = static_cast<std::uint8_t>(i);
    for (int r = 1; r <= g.channelCount; ++r) {
        ChannelValues v;
        if (auto stop = channel(r, v)) return stop;
        img_.Channels[r - 1] = encodeChannelRecord(v, s_.profile);
    }
    s_.ModuleType = g.moduleType;
    encodeGeneralBlock(g, img_);
    return std::nullopt;
}

std::optional<Stop> Check::general(GeneralValues& g) {
    const int brightness = readSettingInteger(doc_, u"Яркость диодов", 0);
    if (brightness < 1 || brightness > 5) return Stop{QStringLiteral("Уровень яркости изм. 1-5")};
    g.brightness = brightness;

    const int volume = readSettingInteger(doc_, u"Громкость", 0);
    if (volume < 1 || volume > 16) return Stop{QStringLiteral("Уровень громкости изм. 1-16")};
    s_.SettingsDigitCount += volume >= 10 ? 2 : 1;
    g.volume = static_cast<std::uint8_t>(volume);

    const auto& rows = s_.table.rows;
    if (rows.size() > static_cast<std::size_t>(kMaxChannels))
        return Stop{QStringLiteral("В таблице %1 каналов, в радиостанции помещается не больше %2")
                        .arg(rows.size())
                        .arg(kMaxChannels)};
    g.channelCount = static_cast<std::uint8_t>(rows.size());

    const QString beep = readSettingText(doc_, u"Пик_кнопок", "+");
    if (beep != QLatin1String("+") && beep != QLatin1String("-"))
        return Stop{QStringLiteral("Вводить в поле \"Пик_кнопок\" можно только + или -")};
    g.keyBeep = beep == QLatin1String("+");

    const int special = readSettingInteger(doc_, u"СК", 200);
    int index = -1;
    for (int r = 0; r < g.channelCount && index < 0; ++r) {
        int number = 0;
        if (auto stop = cellInteger(rows[r][Column::Number], number)) return stop;
        if (number == special) index = r;
    }
    if (index < 0)
        return Stop{
            QStringLiteral("Ошибка в номере спец. канала!!! В радиостанции нет такого номера канала")};
    s_.SettingsDigitCount += index >= 10 ? 2 : 1;
    g.specialChannelIndex = static_cast<std::uint8_t>(index);

    const QString fv = readSettingText(doc_, u"ФВ", "100");
    if (fv.size() != 2) return Stop{QStringLiteral("Код поля \"ФВ\" должен быть двузначным")};
    int d1 = 0, d2 = 0;
    if (auto stop = cellInteger(fv.left(1), d1)) return stop;
    if (auto stop = cellInteger(fv.mid(1, 1), d2)) return stop;
    const bool d1ok = d1 == 0 || d1 == 1 || d1 == 2 || d1 == 4;
    const bool d2ok = d2 == 0 || d2 == 1 || d2 == 2 || d2 == 4 || d2 == 5;
    if (!d1ok || !d2ok) return Stop{QStringLiteral("В поле \"ФВ\" введен неправильный код")};
    s_.SettingsDigitCount += 2;
    g.fvHigh = static_cast<std::uint8_t>(d1);
    g.fvLow = static_cast<std::uint8_t>(d2);

    const int minVolume = readSettingInteger(doc_, u"МинГромкость", 10);
    if (minVolume < 0 || minVolume > 8)
        return Stop{QStringLiteral("Минимальный уровень громкости изменякться от 0 до 8")};
    s_.SettingsDigitCount += 1;
    g.minVolume = static_cast<std::uint8_t>(minVolume);
    if (minVolume > g.volume)
        return Stop{QStringLiteral("Громкость не д.б. меньше минимального уровня громкости")};

    const QString dcs = readSettingText(doc_, u"Код_DCS", "+");
    if (dcs != QLatin1String("+") && dcs != QLatin1String("-"))
        return Stop{QStringLiteral("Вводить в поле \"Код_DCS\" можно только + или -")};
    g.dcsPlus = dcs == QLatin1String("+");
    // The DCS cells of the records are read with this polarity.
    img_.DcsPolarity = dcsPolarityByte(g.dcsPlus);

    static constexpr struct {
        const char16_t* key;
        bool GeneralValues::*flag;
    } kFlags[] = {{u"Ф_Скан", &GeneralValues::featureScan},
                  {u"Ф_V", &GeneralValues::featureV},
                  {u"ВУ", &GeneralValues::featureVu}};
    for (const auto& flag : kFlags) {
        const QString value = readSettingText(doc_, flag.key, "i");
        if (value != QLatin1String("+") && value != QLatin1String("-"))
            return Stop{QStringLiteral("Вы не заполнили поле \"%1\" или ввели не тот символ. "
                                       "Вводимые символы  + или -")
                            .arg(QString::fromUtf16(flag.key))};
        g.*flag.flag = value == QLatin1String("+");
    }

    for (int n = 1; n <= 10; ++n) {
        const int tone = readSettingInteger(doc_, QStringLiteral("Тон%1").arg(n), 10000);
        if (tone < 700 || tone > 2550)
            return Stop{QStringLiteral("Ошибка в Тон") + QString::number(n) +
                        QStringLiteral(" диапазон от 700Гц до 2550Гц")};
        s_.SettingsDigitCount += tone >= 1000 ? 4 : 3;
        g.tonesHz[n - 1] = tone;
    }

    const QString id = readSettingText(doc_, u"Id_номер", "0");
    if (id.size() != 4) return Stop{QStringLiteral("Id_Tон должен быть четырехзначным. Например: 0001")};
    g.idNumber = idNumberFromText(id);
    return std::nullopt;
}

std::optional<Stop> Check::frequency(const QString& text, int r, bool beep, std::optional<double>& out) {
    const auto f = parseDecimal(text);
    if (!f) return Stop{invalidFloatMessage(text)};
    const CurrentProfile& p = s_.profile;
    if (*f < p.lowerLimit || *f > p.upperLimit)
        return Stop{QStringLiteral("Ошибка в канале №") + QString::number(r) +
                    QStringLiteral(" частотный диапазон ") + mhz(p.lowerLimit) + QLatin1Char('-') +
                    mhz(p.upperLimit) + QStringLiteral(" MГц")};
    if (roundHalfEven(*f * 100.0) % 625 != 0)
        return Stop{QStringLiteral("Частота должна быть кратна 6,25кГц"), beep};
    out = *f;
    return std::nullopt;
}

std::optional<Stop> Check::channel(int r, ChannelValues& v) {
    const ChannelRow& row = s_.table.rows[r - 1];
    const QString none = QStringLiteral("Нет");
    v.active = row.active;
    v.idTone = row.idTone;
    v.scan = row.scan;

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

    if (auto stop = optionalNumber(row, r, Column::ToneRx, 1, 10, v.rxTone)) return stop;
    if (auto stop = optionalNumber(row, r, Column::ToneTx, 1, 10, v.txTone)) return stop;

    const QString& numberText = row[Column::Number];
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
            return Stop{QStringLiteral("В канале №") + QString::number(v.number) + QString::fromUtf8(fq.missing)};
        static const QString kMarkers[] = {QString::fromUtf8(kRepeaterRxMarker), QString::fromUtf8(kRepeaterTxMarker)};
        if (text == kMarkers[fq.column == Column::Rx ? 0 : 1]) {
            (v.*fq.kHz).reset();
            continue;
        }
        if (auto stop = frequency(text, r, fq.beep, v.*fq.kHz)) return stop;
    }

    if (auto stop = listedNumber(row, r, Column::Squelch, 1, 6, v.squelchLevel)) return stop;

    if (row[Column::PowerMin] == QLatin1String("4"))
        return Stop{QStringLiteral("Не желательно использовать в минимальной мощности 4 уровень")};
    if (auto stop = listedNumber(row, r, Column::PowerMin, 1, 4, v.powerMin)) return stop;

    if (row[Column::PowerMax] == QLatin1String("1"))
        return Stop{QStringLiteral("Не желательно использовать в максимальной мощности 1 уровень")};
    if (auto stop = listedNumber(row, r, Column::PowerMax, 1, 4, v.powerMax)) return stop;

    const QString& spacing = row[Column::Spacing];
    if (spacing != QLatin1String("12,5") && spacing != QLatin1String("25"))
        return notInList(r, Column::Spacing, spacing);
    v.narrow = spacing == QLatin1String("12,5");

    static const struct {
        QString text;
        TxOffMode mode;
    } kTxOff[] = {{QStringLiteral("Норм"), TxOffMode::Normal},
                  {QStringLiteral("RSSI"), TxOffMode::Rssi},
                  {QStringLiteral("OFF"), TxOffMode::Off}};
    const auto txOff = std::find_if(std::begin(kTxOff), std::end(kTxOff),
                                    [&](const auto& t) { return row[Column::TxOff] == t.text; });
    if (txOff == std::end(kTxOff)) return notInList(r, Column::TxOff, row[Column::TxOff]);
    v.txOff = txOff->mode;

    if (auto stop = optionalNumber(row, r, Column::Time, 1, 15, v.time)) return stop;
    return std::nullopt;
}

}  // namespace

std::uint16_t idNumberFromText(const QString& text) {
    std::uint16_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = static_cast<std::uint16_t>((value << 4) | (i < text.size() ? symbolValue(text[i]) : 0));
    return value;
}

CheckOutcome RunDataCheck(ProgrammerState& state, const std::array<bool, 6>& moduleItemTicked) {
    state.DataChecked = false;
    state.SettingsDigitCount = 0;
    Check check(state, moduleItemTicked);
    if (auto stop = check.run()) return {false, stop->message, stop->beep};
    state.DataChecked = true;
    return {true, QStringLiteral("Все данные введены верно."), false};
}
