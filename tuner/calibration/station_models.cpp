/*
 * Keeps two fixed tables and answers lookups in them: the list items with the model each stands
 * for, and the sub-band labels by model. A list index becomes a model name through modelForItem;
 * that name then goes to bandLabelsFor and windowTitleFor, which share findSet and so agree on the
 * models they know.
 */
#include "tuner/calibration/station_models.h"

#include <array>

namespace tuner {
namespace {

// Two items lead to the same TM16, so a model name does not always lead back to one list index.
constexpr std::array<StationModelItem, kModelItemCount> kItems = {{
    {"ТМ - 17", "TM17"},
    {"ТМ - 16  11150кГц", "TM16"},
    {"ТМ - 16  10250кГц", "TM16"},
    {"TM - 19", "TM19"},
    {"TM - 18", "TM18"},
    {"", nullptr},
}};

struct BandLabelSet {
    const char* model;
    std::array<const char*, kBandLabelRows> labels;
};

// TM18 has no sub-band names of its own: its grid keeps whatever it showed.
constexpr std::array<BandLabelSet, 3> kBandLabelSets = {{
    {"TM17", {"140-146", "146-148", "148-154", "154-162", "162-170", "170-174"}},
    {"TM19", {"450-453", "453-457", "457-461", "461-465", "465-467", "467-470"}},
    {"TM16", {"38-40", "40-42", "42-44", "44-46", "46-48", "48-50"}},
}};

const BandLabelSet* findSet(const QString& model) {
    for (const auto& set : kBandLabelSets)
        if (model == QLatin1String(set.model)) return &set;
    return nullptr;
}

}  // namespace

QStringList stationModelItemTexts() {
    QStringList texts;
    for (const auto& item : kItems) texts << QString::fromUtf8(item.itemText);
    return texts;
}

std::optional<QString> modelForItem(int index) {
    if (index < 0 || index >= kModelItemCount) return std::nullopt;
    const auto& item = kItems[static_cast<std::size_t>(index)];
    // The empty item, index 5, passes the range check and ends here; index 2 gives "TM16".
    if (item.model == nullptr) return std::nullopt;
    return QString::fromLatin1(item.model);
}

std::optional<QStringList> bandLabelsFor(const QString& model) {
    const BandLabelSet* set = findSet(model);
    if (set == nullptr) return std::nullopt;
    QStringList labels;
    for (const char* label : set->labels) labels << QString::fromLatin1(label);
    return labels;
}

std::optional<QString> windowTitleFor(const QString& model) {
    // TM18 has no label set and so gets no title, though modelForItem(4) returns it.
    if (findSet(model) == nullptr) return std::nullopt;
    return QStringLiteral("Ручная настройка радиостанции ") + model;
}

}  // namespace tuner
