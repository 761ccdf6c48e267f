#include "programmer/plan/plan_file.h"

#include "programmer/plan/general_settings.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/station/station_image.h"

namespace {

const QString kSection = QString::fromUtf8(kGeneralSection);

enum class KeyKind { Text, Box };

struct ChannelKey {
    const char* key;
    Column column;
    KeyKind kind;
    const char* def;  // the load's value for a missing key
};

// The 18 channel keys in writing order.
constexpr ChannelKey kChannelKeys[] = {
    {"Номер", Column::Number, KeyKind::Text, "1"},      {"Rx", Column::Rx, KeyKind::Text, "144000"},
    {"Tx", Column::Tx, KeyKind::Text, "144000"},        {"CTCSS_Rx", Column::CtcRx, KeyKind::Text, "Нет"},
    {"CTCSS_Tx", Column::CtcTx, KeyKind::Text, "Нет"},  {"DCS_Rx", Column::DcsRx, KeyKind::Text, "Нет"},
    {"DCS_Tx", Column::DcsTx, KeyKind::Text, "Нет"},    {"Тон_Rx", Column::ToneRx, KeyKind::Text, "Нет"},
    {"Тон_Tx", Column::ToneTx, KeyKind::Text, "Нет"},   {"ШП", Column::Squelch, KeyKind::Text, "1"},
    {"P_max", Column::PowerMax, KeyKind::Text, "1"},    {"P_min", Column::PowerMin, KeyKind::Text, "1"},
    {"Сканировать", Column::Scan, KeyKind::Box, "нет"}, {"Sw", Column::Spacing, KeyKind::Text, "25"},
    {"Id_Тон", Column::IdTone, KeyKind::Box, "нет"},    {"Tx_Off", Column::TxOff, KeyKind::Text, "Норм"},
    {"Время", Column::Time, KeyKind::Text, "Нет"},      {"Активен", Column::Active, KeyKind::Box, "нет"},
};

// The load's defaults for the 26 general keys, in layoutKeys() order.
const QStringList& generalDefaults() {
    static const QStringList defaults = [] {
        QStringList d{QStringLiteral("100000"), QStringLiteral("1000")};
        for (int n = 0; n < 10; ++n) d << QStringLiteral("1000");
        for (int n = 0; n < 4; ++n) d << QStringLiteral("1");
        d << QStringLiteral("1") << QStringLiteral("8") << QStringLiteral("1") << QStringLiteral("+")
          << QStringLiteral("00") << QStringLiteral("+") << QStringLiteral("-") << QStringLiteral("-")
          << QStringLiteral("-") << QStringLiteral("1");
        return d;
    }();
    return defaults;
}

bool& boxOf(ChannelRow& row, Column c) {
    return c == Column::Scan ? row.scan : c == Column::IdTone ? row.idTone : row.active;
}
bool boxOf(const ChannelRow& row, Column c) {
    return c == Column::Scan ? row.scan : c == Column::IdTone ? row.idTone : row.active;
}

}  // namespace

IniDocument planDocument(const ChannelTable& table, const QStringList& settingsLines, std::uint8_t bandCode,
                         std::uint8_t moduleType) {
    IniDocument doc = IniDocument::fromLines(settingsLines);
    doc.writeString(kSection, QStringLiteral("Тип"), QString::number(bandCode));
    doc.writeString(kSection, QStringLiteral("ТипВУ"), QString::number(moduleType));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ChannelRow& row = table.rows[r];
        const QString section = QString::number(r + 1);
        for (const ChannelKey& k : kChannelKeys) {
            const QString value = k.kind == KeyKind::Box
                                      ? (boxOf(row, k.column) ? QStringLiteral("да") : QStringLiteral("нет"))
                                      : row[k.column];
            doc.writeString(section, QString::fromUtf8(k.key), value);
        }
    }
    return doc;
}

Result<> savePlanFile(const QString& path, const ChannelTable& table, const QStringList& settingsLines,
                           std::uint8_t bandCode, std::uint8_t moduleType) {
    return saveIniFile(path, planDocument(table, settingsLines, bandCode, moduleType));
}

std::variant<LoadedPlan, QString> planFromDocument(const IniDocument& doc) {
    int count = 0;
    while (doc.sectionExists(QString::number(count + 1))) {
        ++count;
        if (count > kMaxChannels)
            return QStringLiteral(
                       "В файле больше %1 каналов: радиостанция вмещает не больше %1. "
                       "Файл не прочитан.")
                .arg(kMaxChannels);
    }

    LoadedPlan plan;
    QStringList values;
    const QStringList& keys = layoutKeys();
    for (int i = 0; i < keys.size(); ++i) values << doc.readString(kSection, keys[i], generalDefaults()[i]);
    plan.settingsLines = settingsLayout(values);
    plan.bandCode = static_cast<std::uint8_t>(doc.readInteger(kSection, QStringLiteral("Тип"), 0) & 0xFF);
    plan.moduleType = static_cast<std::uint8_t>(doc.readInteger(kSection, QStringLiteral("ТипВУ"), 0) & 0xFF);

    plan.table.headers = planFileHeaders();
    plan.table.rows.reserve(count);
    const QString no = QStringLiteral("нет");
    for (int r = 1; r <= count; ++r) {
        const QString section = QString::number(r);
        ChannelRow row;
        for (const ChannelKey& k : kChannelKeys) {
            const QString value = doc.readString(section, QString::fromUtf8(k.key), QString::fromUtf8(k.def));
            if (k.kind == KeyKind::Box)
                boxOf(row, k.column) = value != no;
            else
                row[k.column] = value;
        }
        plan.table.rows.push_back(std::move(row));
    }
    return plan;
}

std::variant<LoadedPlan, QString> loadPlanFile(const QString& path) {
    QString error;
    const auto doc = loadIniFile(path, &error);
    if (!doc) return error;
    return planFromDocument(*doc);
}

void applyLoadedPlan(LoadedPlan plan, ProgrammerState& state) {
    state.generalSettings = std::move(plan.settingsLines);
    SelectProfileByBandCode(state, plan.bandCode);
    state.ModuleType = plan.moduleType;
    state.table = std::move(plan.table);
    state.DataChecked = false;
}
