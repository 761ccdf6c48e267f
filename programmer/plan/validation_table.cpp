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
    if (key.count == 1) return settings.valueView(section, QStringView(key.key));
    return settings.valueView(section, settingKeyName(key, n));
}

QString mhz(std::int32_t kHz) {
    return formatGeneral(kHz / 1000.0);
}

}  // namespace

const SettingKey& settingKey(SettingField field) {
    return *std::find_if(std::begin(kSettingKeys), std::end(kSettingKeys),
                         [field](const SettingKey& k) { return k.field == field; });
}

QString settingKeyName(const SettingKey& key, int n) {
    const QString name = QString::fromUtf16(key.key);
    return key.count > 1 ? name.arg(n) : name;
}

QString settingMessage(const SettingKey& key, int n) {
    const QString message = QString::fromUtf8(key.message);
    return key.count > 1 ? message.arg(n) : message;
}

int settingInteger(const IniDocument& settings, const SettingKey& key, int n) {
    const int def = std::atoi(key.defaultText);
    const auto text = settingView(settings, key, n);
    if (!text || text->isEmpty()) return def;
    const qsizetype digitsFrom = (text->front() == u'+' || text->front() == u'-') ? 1 : 0;
    if (digitsFrom == text->size()) return def;
    for (qsizetype i = digitsFrom; i < text->size(); ++i)
        if ((*text)[i] < u'0' || (*text)[i] > u'9') return def;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    return ok ? value : def;
}

QString settingText(const IniDocument& settings, const SettingKey& key, int n) {
    const auto text = settingView(settings, key, n);
    return text ? text->toString() : QString::fromUtf8(key.defaultText);
}

bool inSettingRange(const SettingKey& key, int value) {
    return value >= key.from && value <= key.to;
}

bool isSign(const QString& text) {
    return text == QLatin1String("+") || text == QLatin1String("-");
}

bool onFrequencyRaster(std::int64_t hz) {
    return hz % kRasterHz == 0;
}

bool onFrequencyRaster(double kHz) {
    // Hundredths of a kHz: the grid shows two places.
    return roundHalfEven(kHz * 100.0) % (kRasterHz / 10) == 0;
}

bool inFrequencyRange(std::int64_t hz, const StationProfile& profile) {
    return hz >= std::int64_t{profile.lowerLimit} * 1000 && hz <= std::int64_t{profile.upperLimit} * 1000;
}

bool inFrequencyRange(double kHz, const StationProfile& profile) {
    return kHz >= profile.lowerLimit && kHz <= profile.upperLimit;
}

const NumberColumn& numberColumn(Column column) {
    return *std::find_if(std::begin(kNumberColumns), std::end(kNumberColumns),
                         [column](const NumberColumn& c) { return c.column == column; });
}

std::optional<QString> columnTextFault(Column column, const QString& text, const StationProfile& profile) {
    const QString none = QStringLiteral("Нет");
    switch (column) {
        case Column::Number:
            if (text.isEmpty() || text.size() > 2 || !parseInteger(text))
                return QStringLiteral("не номер канала");
            return std::nullopt;
        case Column::Rx:
        case Column::Tx: {
            const char* marker = column == Column::Rx ? kRepeaterRxMarker : kRepeaterTxMarker;
            if (text == QString::fromUtf8(marker)) return std::nullopt;
            const auto kHz = parseDecimal(text);
            if (!kHz) return QStringLiteral("не частота");
            if (!inFrequencyRange(*kHz, profile))
                return QStringLiteral("вне диапазона %1-%2 МГц")
                    .arg(mhz(profile.lowerLimit), mhz(profile.upperLimit));
            if (!onFrequencyRaster(*kHz)) return QStringLiteral("не кратна 6,25 кГц");
            return std::nullopt;
        }
        case Column::CtcRx:
        case Column::CtcTx:
            if (!ctcssByteOf(text)) return QStringLiteral("нет в списке тонов CTCSS");
            return std::nullopt;
        case Column::DcsRx:
        case Column::DcsTx:
            if (!DcsTable().contains(text)) return QStringLiteral("нет в списке кодов DCS");
            return std::nullopt;
        case Column::ToneRx:
        case Column::ToneTx:
        case Column::Squelch:
        case Column::PowerMax:
        case Column::PowerMin:
        case Column::Time: {
            const NumberColumn& rule = numberColumn(column);
            if (rule.noneAllowed && text == none) return std::nullopt;
            const auto value = parseInteger(text);
            if (!value || *value < rule.from || *value > rule.to)
                return (rule.noneAllowed ? QStringLiteral("не \"Нет\" и не %1-%2")
                                         : QStringLiteral("вне %1-%2"))
                    .arg(rule.from)
                    .arg(rule.to);
            if (column == Column::PowerMax && *value == kRefusedPowerMax)
                return QStringLiteral("P_max %1 \"Контроль\" не примет").arg(kRefusedPowerMax);
            if (column == Column::PowerMin && *value == kRefusedPowerMin)
                return QStringLiteral("P_min %1 \"Контроль\" не примет").arg(kRefusedPowerMin);
            return std::nullopt;
        }
        case Column::Spacing:
            if (text != QLatin1String("12,5") && text != QLatin1String("25"))
                return QStringLiteral("не 12,5 и не 25");
            return std::nullopt;
        case Column::TxOff:
            if (text != QStringLiteral("Норм") && text != QLatin1String("RSSI") &&
                text != QLatin1String("OFF"))
                return QStringLiteral("не Норм, RSSI или OFF");
            return std::nullopt;
        case Column::Scan:
        case Column::IdTone:
        case Column::Active:
            return std::nullopt;
    }
    return std::nullopt;
}
