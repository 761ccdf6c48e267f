#include "programmer/editor/data_check.h"

#include "common/number_text.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/station/code_tables.h"
#include "programmer/station/frequency_code.h"

#include <QRegularExpression>
#include <limits>

namespace {

const QString kSection = QString::fromUtf8(kGeneralSection);

// A stop: the message, and whether the error beep goes first.
struct Stop {
    QString message;
    bool beep = false;
};

// The settings' integers: a decimal text, else the default.
int readSettingInteger(const IniDocument& doc, const char* key, int def) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const auto text = doc.value(kSection, QString::fromUtf8(key));
    if (!text || !decimal.match(*text).hasMatch()) return def;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : def;
}

QString readSettingText(const IniDocument& doc, const char* key, const char* def) {
    return doc.readString(kSection, QString::fromUtf8(key), QString::fromUtf8(def));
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

class Check {
public:
    Check(ProgrammerState& state, const std::array<bool, 6>& ticks)
        : s_(state), img_(state.image), ticks_(ticks), doc_(settingsDocument(state.generalSettings)) {}

    std::optional<Stop> run();

private:
    std::optional<Stop> general();
    std::optional<Stop> channel(int r);
    std::optional<Stop> frequency(const QString& text, int r, Direction dir, int offset, bool beep);

    ProgrammerState& s_;
    StationImage& img_;
    const std::array<bool, 6>& ticks_;
    IniDocument doc_;
};

std::optional<Stop> Check::run() {
    for (auto& rec : img_.Channels) rec.fill(0);
    if (auto stop = general()) return stop;
    img_.BandCode = s_.BandCode;
    for (int r = 1; r <= img_.ChannelCount; ++r)
        if (auto stop = channel(r)) return stop;
    for (int i = 0; i < 6; ++i)
        if (ticks_[i]) s_.ModuleType = static_cast<std::uint8_t>(i);
    img_.ModuleType = s_.ModuleType;
    return std::nullopt;
}

std::optional<Stop> Check::general() {
    const int brightness = readSettingInteger(doc_, "Яркость диодов", 0);
    if (brightness < 1 || brightness > 5) return Stop{QStringLiteral("Уровень яркости изм. 1-5")};
    img_.Brightness = static_cast<std::uint8_t>(5 * brightness - 4);

    const int volume = readSettingInteger(doc_, "Громкость", 0);
    if (volume < 1 || volume > 16) return Stop{QStringLiteral("Уровень громкости изм. 1-16")};
    s_.SettingsDigitCount += volume >= 10 ? 2 : 1;
    img_.Volume = static_cast<std::uint8_t>(volume);

    const auto& rows = s_.table.rows;
    if (rows.size() > static_cast<std::size_t>(kMaxChannels))
        return Stop{QStringLiteral("В таблице %1 каналов, в радиостанции помещается не больше %2")
                        .arg(rows.size())
                        .arg(kMaxChannels)};
    img_.ChannelCount = static_cast<std::uint8_t>(rows.size());

    const QString beep = readSettingText(doc_, "Пик_кнопок", "+");
    if (beep != QLatin1String("+") && beep != QLatin1String("-"))
        return Stop{QStringLiteral("Вводить в поле \"Пик_кнопок\" можно только + или -")};
    img_.KeyBeep = beep == QLatin1String("+") ? 200 : 100;

    const int special = readSettingInteger(doc_, "СК", 200);
    int index = -1;
    for (int r = 0; r < img_.ChannelCount && index < 0; ++r) {
        int number = 0;
        if (auto stop = cellInteger(rows[r][Column::Number], number)) return stop;
        if (number == special) index = r;
    }
    if (index < 0)
        return Stop{
            QStringLiteral("Ошибка в номере спец. канала!!! В радиостанции нет такого номера канала")};
    s_.SettingsDigitCount += index >= 10 ? 2 : 1;
    img_.SpecialChannelIndex = static_cast<std::uint8_t>(index);

    const QString fv = readSettingText(doc_, "ФВ", "100");
    if (fv.size() != 2) return Stop{QStringLiteral("Код поля \"ФВ\" должен быть двузначным")};
    int d1 = 0, d2 = 0;
    if (auto stop = cellInteger(fv.left(1), d1)) return stop;
    if (auto stop = cellInteger(fv.mid(1, 1), d2)) return stop;
    const bool d1ok = d1 == 0 || d1 == 1 || d1 == 2 || d1 == 4;
    const bool d2ok = d2 == 0 || d2 == 1 || d2 == 2 || d2 == 4 || d2 == 5;
    if (!d1ok || !d2ok) return Stop{QStringLiteral("В поле \"ФВ\" введен неправильный код")};
    s_.SettingsDigitCount += 2;
    img_.FvCode = static_cast<std::uint8_t>(16 * d1 + d2);

    const int minVolume = readSettingInteger(doc_, "МинГромкость", 10);
    if (minVolume < 0 || minVolume > 8)
        return Stop{QStringLiteral("Минимальный уровень громкости изменякться от 0 до 8")};
    s_.SettingsDigitCount += 1;
    img_.MinVolume = static_cast<std::uint8_t>(minVolume);
    if (minVolume > img_.Volume)
        return Stop{QStringLiteral("Громкость не д.б. меньше минимального уровня громкости")};

    const QString dcs = readSettingText(doc_, "Код_DCS", "+");
    if (dcs != QLatin1String("+") && dcs != QLatin1String("-"))
        return Stop{QStringLiteral("Вводить в поле \"Код_DCS\" можно только + или -")};
    img_.DcsPolarity = dcs == QLatin1String("+") ? kDcsPolarityPlus : kDcsPolarityMinus;

    img_.FeatureFlags = 0;
    static constexpr struct {
        const char* key;
        std::uint8_t bit;
    } kFlags[] = {{"Ф_Скан", 0x02}, {"Ф_V", 0x04}, {"ВУ", 0x10}};
    for (const auto& flag : kFlags) {
        const QString value = readSettingText(doc_, flag.key, "i");
        if (value != QLatin1String("+") && value != QLatin1String("-"))
            return Stop{QStringLiteral("Вы не заполнили поле \"%1\" или ввели не тот символ. "
                                       "Вводимые символы  + или -")
                            .arg(QString::fromUtf8(flag.key))};
        if (value == QLatin1String("+")) img_.FeatureFlags |= flag.bit;
    }

    for (int n = 1; n <= 10; ++n) {
        const QByteArray key = QStringLiteral("Тон%1").arg(n).toUtf8();
        const int tone = readSettingInteger(doc_, key.constData(), 10000);
        if (tone < 700 || tone > 2550)
            return Stop{QStringLiteral("Ошибка в Тон") + QString::number(n) +
                        QStringLiteral(" диапазон от 700Гц до 2550Гц")};
        s_.SettingsDigitCount += tone >= 1000 ? 4 : 3;
        img_.Tones[n - 1] = static_cast<std::uint8_t>(roundHalfEven(tone / 10.0));
    }

    const QString id = readSettingText(doc_, "Id_номер", "0");
    if (id.size() != 4) return Stop{QStringLiteral("Id_Tон должен быть четырехзначным. Например: 0001")};
    img_.IdNumber = idNumberFromText(id);
    return std::nullopt;
}

std::optional<Stop> Check::frequency(const QString& text, int r, Direction dir, int offset, bool beep) {
    const auto f = parseDecimal(text);
    if (!f) return Stop{invalidFloatMessage(text)};
    const CurrentProfile& p = s_.profile;
    if (*f < p.lowerLimit || *f > p.upperLimit)
        return Stop{QStringLiteral("Ошибка в канале №") + QString::number(r) +
                    QStringLiteral(" частотный диапазон ") + mhz(p.lowerLimit) + QLatin1Char('-') +
                    mhz(p.upperLimit) + QStringLiteral(" MГц")};
    if (roundHalfEven(*f * 100.0) % 625 != 0)
        return Stop{QStringLiteral("Частота должна быть кратна 6,25кГц"), beep};
    const FrequencyCode code = encodeFrequency(*f, dir, p);
    std::copy(code.begin(), code.end(), img_.Channels[r - 1].begin() + offset);
    return std::nullopt;
}

std::optional<Stop> Check::channel(int r) {
    const ChannelRow& row = s_.table.rows[r - 1];
    ChannelRecord& rec = img_.Channels[r - 1];
    const QString none = QStringLiteral("Нет");
    std::uint8_t& flags = rec[record::Flags];
    std::uint8_t& txOff = rec[record::TxOffFlags];
    flags = 0;
    txOff = 255;

    if (row.active) flags |= 0x04;
    if (!row.idTone) flags |= 0x80;
    if (row[Column::Spacing] == QLatin1String("12,5")) flags |= 0x40;
    if (row.scan) flags |= 0x02;

    const bool ctcss = row[Column::DcsRx] == none && row[Column::DcsTx] == none;
    if (ctcss) flags |= 0x08;
    static constexpr struct {
        Column ctc;
        Column dcs;
        int offset;
    } kSquelch[] = {{Column::CtcRx, Column::DcsRx, record::RxSquelchCode},
                    {Column::CtcTx, Column::DcsTx, record::TxSquelchCode}};
    const auto headers = standardHeaders();
    for (const auto& sq : kSquelch) {
        const Column column = ctcss ? sq.ctc : sq.dcs;
        const QString& text = row[column];
        const auto byte = ctcss ? ctcssByteOf(text) : dcsByteOf(text, img_.DcsPolarity);
        if (!byte)
            return Stop{QStringLiteral("В строчке №%1 в колонке \"%2\" введено \"%3\": такого "
                                       "значения нет в списке")
                            .arg(r)
                            .arg(headers[col(column)], text)};
        rec[sq.offset] = *byte;
    }

    static constexpr struct {
        Column column;
        int offset;
        std::uint8_t bit;
    } kTones[] = {{Column::ToneRx, record::RxTone, 0x10}, {Column::ToneTx, record::TxTone, 0x20}};
    for (const auto& t : kTones) {
        if (row[t.column] == none) {
            flags |= t.bit;
            continue;
        }
        int value = 0;
        if (auto stop = cellInteger(row[t.column], value)) return stop;
        rec[t.offset] = static_cast<std::uint8_t>(value);
    }

    const QString& numberText = row[Column::Number];
    if (numberText.isEmpty() || numberText.size() > 2)
        return Stop{QStringLiteral("В строчке №") + QString::number(r) +
                    QStringLiteral(" введен неправильный номер канала")};
    int number = 0;
    if (auto stop = cellInteger(numberText, number)) return stop;
    rec[record::ChannelNumber] = static_cast<std::uint8_t>(number);

    static constexpr struct {
        Column column;
        Direction dir;
        int offset;
        const char* marker;
        std::uint8_t markerBit;
        const char* missing;
        bool beep;
    } kFrequencies[] = {
        {Column::Rx, Direction::Receive, record::RxCode, kRepeaterRxMarker, 0x20,
         " не введена частота приема", false},
        {Column::Tx, Direction::Transmit, record::TxCode, kRepeaterTxMarker, 0x10,
         " не введена частота передачи", true},
    };
    for (const auto& fq : kFrequencies) {
        const QString& text = row[fq.column];
        if (text.isEmpty())
            return Stop{QStringLiteral("В канале №") + QString::number(rec[record::ChannelNumber]) +
                        QString::fromUtf8(fq.missing)};
        if (text == QString::fromUtf8(fq.marker)) {
            for (int i = 0; i < 3; ++i) rec[fq.offset + i] = 0;
            txOff &= static_cast<std::uint8_t>(~fq.markerBit);
            continue;
        }
        if (auto stop = frequency(text, r, fq.dir, fq.offset, fq.beep)) return stop;
    }

    int value = 0;
    if (auto stop = cellInteger(row[Column::Squelch], value)) return stop;
    rec[record::SquelchLevel] = static_cast<std::uint8_t>(value);

    if (row[Column::PowerMin] == QLatin1String("4"))
        return Stop{QStringLiteral("Не желательно использовать в минимальной мощности 4 уровень")};
    if (auto stop = cellInteger(row[Column::PowerMin], value)) return stop;
    rec[record::PowerMin] = static_cast<std::uint8_t>(value);

    if (row[Column::PowerMax] == QLatin1String("1"))
        return Stop{QStringLiteral("Не желательно использовать в максимальной мощности 1 уровень")};
    if (auto stop = cellInteger(row[Column::PowerMax], value)) return stop;
    rec[record::PowerMax] = static_cast<std::uint8_t>(value);

    if (row[Column::TxOff] == QLatin1String("RSSI")) txOff &= ~0x01;
    if (row[Column::TxOff] == QLatin1String("OFF")) txOff &= ~0x04;

    if (row[Column::Time] != none) {
        txOff &= ~0x08;
        if (auto stop = cellInteger(row[Column::Time], value)) return stop;
        rec[record::TimeValue] = static_cast<std::uint8_t>(value);
    } else {
        rec[record::TimeValue] = 0;
    }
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
