/*
 * Applies the rules that the header keeps as tables to the settings and to table cells. The
 * setting readers share settingView for the lookup and fall back to the default text of the key's
 * row. checkColumnText picks the rule by column and returns either success or the reason for
 * refusal; it uses the frequency helpers and numberColumn on the way. The range and raster helpers
 * come in two forms, whole hertz and kHz with a fraction, and the argument's type selects the
 * form.
 */
#include "programmer/plan/validation_table.h"

#include "common/number_text.h"
#include "programmer/plan/general_settings.h"
#include "programmer/station/code_tables.h"
#include "programmer/station/frequency_code.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::optional<QStringView> settingView(const IniDocument& settings, const SettingKey& key, int n) {
    static const QString section = QString::fromUtf8(kGeneralSection);
    // A key that stands once is looked up by its literal without building a string. A repeated one
    // needs its number put in first: "Тон%1" with n 3 becomes "Тон3".
    if (key.count == 1) return settings.valueView(section, QStringView(key.key));
    return settings.valueView(section, settingKeyName(key, n));
}

// Profile limits are in kHz, so 144000 is shown as 144.
QString mhz(std::int32_t kHz) {
    return formatGeneral(kHz / 1000.0);
}

}  // namespace

const SettingKey& settingKey(SettingField field) {
    // The result is used without a test for the end, so each SettingField must have a row in
    // kSettingKeys.
    return *std::find_if(std::begin(kSettingKeys), std::end(kSettingKeys),
                         [field](const SettingKey& k) { return k.field == field; });
}

QString settingKeyName(const SettingKey& key, int n) {
    const QString name = QString::fromUtf16(key.key);
    // Qt warns when arg() finds no place to fill, so names without "%1" are returned as they are.
    return key.count > 1 ? name.arg(n) : name;
}

QString settingMessage(const SettingKey& key, int n) {
    const QString message = QString::fromUtf8(key.message);
    return key.count > 1 ? message.arg(n) : message;
}

int settingInteger(const IniDocument& settings, const SettingKey& key, int n) {
    // Text that is no number gets the same value as a missing key. For a tone that is 10000, above
    // the limit of 2550, so the range check then refuses it.
    const int def = std::atoi(key.defaultText);
    const auto text = settingView(settings, key, n);
    if (!text || text->isEmpty()) return def;
    const qsizetype digitsFrom = (text->front() == u'+' || text->front() == u'-') ? 1 : 0;
    if (digitsFrom == text->size()) return def;
    // toInt would pass over surrounding spaces, so the characters are checked first: "+5" reads as
    // 5, while " 5", "5,0" and a lone sign give the default.
    for (qsizetype i = digitsFrom; i < text->size(); ++i)
        if ((*text)[i] < u'0' || (*text)[i] > u'9') return def;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    // Digits alone can still be too large for an int; that also gives the default.
    return ok ? value : def;
}

QString settingText(const IniDocument& settings, const SettingKey& key, int n) {
    const auto text = settingView(settings, key, n);
    // Unlike in settingInteger, a key present with an empty value stays empty here.
    return text ? text->toString() : QString::fromUtf8(key.defaultText);
}

bool inSettingRange(const SettingKey& key, int value) {
    // Both ends are accepted. Rows of the other forms carry 0 and 0, so the test has meaning only
    // for Integer keys.
    return value >= key.from && value <= key.to;
}

bool isSign(const QString& text) {
    return text == QLatin1String("+") || text == QLatin1String("-");
}

bool onFrequencyRaster(std::int64_t hz) {
    return hz % kRasterHz == 0;
}

// The step is 625 hundredths: 144006,25 kHz becomes 14400625, which is 23041 steps exactly.
// Rounding comes first, so digits past the second place do not count and 144006,251 passes too.
bool onFrequencyRaster(double kHz) {
    // Hundredths of a kHz: the grid shows two places.
    return roundHalfEven(kHz * 100.0) % (kRasterHz / 10) == 0;
}

bool inFrequencyRange(std::int64_t hz, const StationProfile& profile) {
    // The limits are widened before the multiplication, so the product in hertz is formed in 64
    // bits. Both limits belong to the range.
    return hz >= std::int64_t{profile.lowerLimit} * 1000 && hz <= std::int64_t{profile.upperLimit} * 1000;
}

bool inFrequencyRange(double kHz, const StationProfile& profile) {
    return kHz >= profile.lowerLimit && kHz <= profile.upperLimit;
}

const NumberColumn& numberColumn(Column column) {
    // Only the six columns listed in kNumberColumns may be asked for; another one would
    // dereference the end of the table.
    return *std::find_if(std::begin(kNumberColumns), std::end(kNumberColumns),
                         [column](const NumberColumn& c) { return c.column == column; });
}

Result<> checkColumnText(Column column, const QString& text, const StationProfile& profile) {
    const QString none = QStringLiteral("Нет");
    switch (column) {
        case Column::Number:
            if (text.isEmpty() || text.size() > 2 || !parseInteger(text))
                return Failure{QStringLiteral("не номер канала")};
            return {};
        case Column::Rx:
        case Column::Tx: {
            const char* marker = column == Column::Rx ? kRepeaterRxMarker : kRepeaterTxMarker;
            // Each direction accepts only its own marker, and it skips the range and raster
            // checks.
            if (text == QString::fromUtf8(marker)) return {};
            const auto kHz = parseDecimal(text);
            if (!kHz) return Failure{QStringLiteral("не частота")};
            // Range is tested before raster, so a frequency that fails both is reported as out of
            // range.
            if (!inFrequencyRange(*kHz, profile))
                return Failure{QStringLiteral("вне диапазона %1-%2 МГц")
                                   .arg(mhz(profile.lowerLimit), mhz(profile.upperLimit))};
            if (!onFrequencyRaster(*kHz)) return Failure{QStringLiteral("не кратна 6,25 кГц")};
            return {};
        }
        case Column::CtcRx:
        case Column::CtcTx:
            if (!ctcssByteOf(text)) return Failure{QStringLiteral("нет в списке тонов CTCSS")};
            return {};
        case Column::DcsRx:
        case Column::DcsTx:
            if (!DcsTable().contains(text)) return Failure{QStringLiteral("нет в списке кодов DCS")};
            return {};
        case Column::ToneRx:
        case Column::ToneTx:
        case Column::Squelch:
        case Column::PowerMax:
        case Column::PowerMin:
        case Column::Time: {
            const NumberColumn& rule = numberColumn(column);
            // "Нет" is let through before the number is parsed, and only for the tones and the
            // time.
            if (rule.noneAllowed && text == none) return {};
            const auto value = parseInteger(text);
            if (!value || *value < rule.from || *value > rule.to)
                return Failure{
                    (rule.noneAllowed ? QStringLiteral("не \"Нет\" и не %1-%2") : QStringLiteral("вне %1-%2"))
                        .arg(rule.from)
                        .arg(rule.to)};
            // Levels 1 for P_max and 4 for P_min lie inside the 1-4 range just tested, so they
            // need tests of their own.
            if (column == Column::PowerMax && *value == kRefusedPowerMax)
                return Failure{QStringLiteral("P_max %1 \"Контроль\" не примет").arg(kRefusedPowerMax)};
            if (column == Column::PowerMin && *value == kRefusedPowerMin)
                return Failure{QStringLiteral("P_min %1 \"Контроль\" не примет").arg(kRefusedPowerMin)};
            return {};
        }
        case Column::Spacing:
            // The text must match exactly, with a comma: "12.5" is refused.
            if (text != QLatin1String("12,5") && text != QLatin1String("25"))
                return Failure{QStringLiteral("не 12,5 и не 25")};
            return {};
        case Column::TxOff:
            if (text != QStringLiteral("Норм") && text != QLatin1String("RSSI") &&
                text != QLatin1String("OFF"))
                return Failure{QStringLiteral("не Норм, RSSI или OFF")};
            return {};
        case Column::Scan:
        case Column::IdTone:
        case Column::Active:
            return {};
    }
    return {};
}
