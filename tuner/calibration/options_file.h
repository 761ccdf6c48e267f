#pragma once
// The options file as the tuning tool uses it: section "All" with "Port"
// and "Poz", and one section of preset values per model.

#include "common/options_file.h"

#include <QString>
#include <vector>

namespace tuner {

inline const QString kAllSection = QString::fromLatin1(option::Port.section);
inline const QString kPortKey = QString::fromLatin1(option::Port.key);
inline const QString kModelKey = QString::fromLatin1(option::StationModel.key);
inline constexpr int kDefaultPort = 2;
inline const QString kDefaultModel = QStringLiteral("0");
inline const QString kDefaultPresetValue = QStringLiteral("0");

// The shared options file (common/options_file.h).
using ::OptionsFile;

// 1 (COM1) or 2 (COM2): only a "Port" whose low byte is 2 gives COM2; an
// absent or non-numeric value counts as 2.
int portNumberFromOptions(const OptionsFile& options);
QString stationModelFromOptions(const OptionsFile& options);
// The same of the file's content.
int portNumberFromOptions(const IniDocument& options);
QString stationModelFromOptions(const IniDocument& options);

// The preset of one model: where each of the 29 values goes and its text.
struct PresetValue {
    QString key;        // "CORF", "UNCH_ON140_146"
    QString fieldName;  // value field ("Edit1"); empty for a grid cell
    int gridColumn = 0;
    int gridRow = 0;
    QString text;
};
std::vector<PresetValue> readPreset(const OptionsFile& options, const QString& model);
std::vector<PresetValue> readPreset(const IniDocument& options, const QString& model);

}  // namespace tuner
