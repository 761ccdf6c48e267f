#pragma once
// The station models of the list "ComboBox1", their sub-band labels of the
// audio-level grid and the window titles.

#include <QString>
#include <QStringList>
#include <optional>

namespace tuner {

inline constexpr int kModelItemCount = 6;
inline constexpr int kBandLabelRows = 6;

struct StationModelItem {
    const char* itemText;  // as the list shows it
    const char* model;     // StationModel designator; nullptr: leaves it unchanged
};

// In list order; item 5 is the empty line.
QStringList stationModelItemTexts();

inline const QString kModelListPrompt = QStringLiteral("Выбор станции");
inline const QString kStartModel = QStringLiteral("TM17");

// The model of list item `index`, nothing for -1, the empty item and beyond.
std::optional<QString> modelForItem(int index);

// The six labels of the grid's first column for "TM17", "TM19" and "TM16"
// (exact, case-sensitive); nothing for any other model.
std::optional<QStringList> bandLabelsFor(const QString& model);

// "Ручная настройка радиостанции TM17" and so on; nothing where the labels
// are nothing.
std::optional<QString> windowTitleFor(const QString& model);

}  // namespace tuner
