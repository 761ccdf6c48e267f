#pragma once
// What the plan accepts, written once: the general settings keys with their
// defaults, accepted values and the message "Контроль" shows, and the rules
// of the table's columns. "Контроль", both CSV imports and the fleet's
// identifiers read them from here.

#include "common/ini_document.h"
#include "programmer/plan/channel_table.h"
#include "programmer/station/station_image.h"
#include "programmer/station/station_profile.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// ---- The general settings keys -------------------------------------------

enum class SettingField {
    Brightness,
    Volume,
    KeyBeep,
    SpecialChannel,
    FvCode,
    MinVolume,
    DcsSign,
    FeatureScan,
    FeatureV,
    FeatureVu,
    Tone,  // Тон1 .. Тон10
    IdNumber,
};

enum class SettingForm {
    Integer,        // a decimal from..to
    Sign,           // "+" or "-"
    ChannelNumber,  // a decimal naming a channel of the table
    TwoDigitCode,   // two digits, each from its own list (ФВ)
    FourSymbols,    // four symbols (Id_номер)
};

struct SettingKey {
    SettingField field;
    const char16_t* key;      // "%1" takes the number of a repeated key
    int count;                // keys of this row: Тон1..Тон10 are one row
    const char* defaultText;  // what a missing key reads as (a missing Integer fails its range)
    SettingForm form;
    int from;
    int to;
    const char* message;      // the fault; "%1" as in key
    const char* formMessage;  // TwoDigitCode: the text has not two characters
};

// In the order "Контроль" checks them.
inline constexpr SettingKey kSettingKeys[] = {
    {SettingField::Brightness, u"Яркость диодов", 1, "0", SettingForm::Integer, 1, 5,
     "Уровень яркости изм. 1-5", nullptr},
    {SettingField::Volume, u"Громкость", 1, "0", SettingForm::Integer, 1, 16, "Уровень громкости изм. 1-16",
     nullptr},
    {SettingField::KeyBeep, u"Пик_кнопок", 1, "+", SettingForm::Sign, 0, 0,
     "Вводить в поле \"Пик_кнопок\" можно только + или -", nullptr},
    {SettingField::SpecialChannel, u"СК", 1, "200", SettingForm::ChannelNumber, 0, 0,
     "Ошибка в номере спец. канала!!! В радиостанции нет такого номера канала", nullptr},
    {SettingField::FvCode, u"ФВ", 1, "100", SettingForm::TwoDigitCode, 0, 0,
     "В поле \"ФВ\" введен неправильный код", "Код поля \"ФВ\" должен быть двузначным"},
    {SettingField::MinVolume, u"МинГромкость", 1, "10", SettingForm::Integer, 0, 8,
     "Минимальный уровень громкости изменякться от 0 до 8", nullptr},
    {SettingField::DcsSign, u"Код_DCS", 1, "+", SettingForm::Sign, 0, 0,
     "Вводить в поле \"Код_DCS\" можно только + или -", nullptr},
    {SettingField::FeatureScan, u"Ф_Скан", 1, "i", SettingForm::Sign, 0, 0,
     "Вы не заполнили поле \"Ф_Скан\" или ввели не тот символ. Вводимые символы  + или -", nullptr},
    {SettingField::FeatureV, u"Ф_V", 1, "i", SettingForm::Sign, 0, 0,
     "Вы не заполнили поле \"Ф_V\" или ввели не тот символ. Вводимые символы  + или -", nullptr},
    {SettingField::FeatureVu, u"ВУ", 1, "i", SettingForm::Sign, 0, 0,
     "Вы не заполнили поле \"ВУ\" или ввели не тот символ. Вводимые символы  + или -", nullptr},
    {SettingField::Tone, u"Тон%1", 10, "10000", SettingForm::Integer, 700, 2550,
     "Ошибка в Тон%1 диапазон от 700Гц до 2550Гц", nullptr},
    {SettingField::IdNumber, u"Id_номер", 1, "0", SettingForm::FourSymbols, 0, 0,
     "Id_Tон должен быть четырехзначным. Например: 0001", nullptr},
};

// The digits ФВ accepts, first and second.
inline constexpr int kFvHighDigits[] = {0, 1, 2, 4};
inline constexpr int kFvLowDigits[] = {0, 1, 2, 4, 5};
inline constexpr int kIdNumberLength = 4;

const SettingKey& settingKey(SettingField field);
// The key of repetition n (1-based) of a row, and its message.
QString settingKeyName(const SettingKey& key, int n = 1);
QString settingMessage(const SettingKey& key, int n = 1);

// A setting read the way "Контроль" reads it: an integer key is its decimal
// text, else the default; a text key is its text, else the default.
int settingInteger(const IniDocument& settings, const SettingKey& key, int n = 1);
QString settingText(const IniDocument& settings, const SettingKey& key, int n = 1);
bool inSettingRange(const SettingKey& key, int value);
bool isSign(const QString& text);

// ---- The table's columns ---------------------------------------------------

// The station's channel grid: 6,25 kHz steps inside the profile's range.
inline constexpr std::int64_t kRasterHz = 6250;
bool onFrequencyRaster(std::int64_t hz);
bool onFrequencyRaster(double kHz);  // the grid's texts: kHz to two places
bool inFrequencyRange(std::int64_t hz, const StationProfile& profile);
bool inFrequencyRange(double kHz, const StationProfile& profile);

// Power levels the data check refuses although the lists offer them.
inline constexpr int kRefusedPowerMax = 1;
inline constexpr int kRefusedPowerMin = 4;

// The picker columns of numbers: from..to, "Нет" where noneAllowed.
struct NumberColumn {
    Column column;
    int from;
    int to;
    bool noneAllowed;
};
inline constexpr NumberColumn kNumberColumns[] = {
    {Column::ToneRx, 1, 10, true},   {Column::ToneTx, 1, 10, true},   {Column::Squelch, 1, 6, false},
    {Column::PowerMax, 1, 4, false}, {Column::PowerMin, 1, 4, false}, {Column::Time, 1, 15, true},
};
const NumberColumn& numberColumn(Column column);

// Whether a cell's text is one its column accepts; when not, why, in words for
// a row note ("\"7\" вне 1-6"). Frequencies are checked against the profile's
// range and raster; the boxes are not texts and pass.
Result<> checkColumnText(Column column, const QString& text, const StationProfile& profile);
