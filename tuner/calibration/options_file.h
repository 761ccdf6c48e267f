#pragma once
// "V314Options.ini" as the tuning tool uses it: section "All" with "Port"
// and "Poz", and one section of preset values per model.
// Every read looks at the file as it is now, as the profile functions do; a
// missing file or key gives the default.

#include "common/ini_document.h"

#include <QString>
#include <vector>

namespace tuner {

inline const QString kAllSection = QStringLiteral("All");
inline const QString kPortKey = QStringLiteral("Port");
inline const QString kModelKey = QStringLiteral("Poz");
inline constexpr int kDefaultPort = 2;
inline const QString kDefaultModel = QStringLiteral("0");
inline const QString kDefaultPresetValue = QStringLiteral("0");

class OptionsFile {
public:
    explicit OptionsFile(QString path);
    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    // Replaces the value in place or adds it; the whole file is saved again.
    Result<> writeString(const QString& section, const QString& key, const QString& value);

    // The file as it is now; empty when missing or unreadable.
    IniDocument document() const;

private:
    QString path_;
};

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
