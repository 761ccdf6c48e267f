/*
 * Reads the port, the station model and a model's preset values, passing a default with each
 * lookup. The OptionsFile overloads only fetch the document and hand it to the IniDocument
 * overloads, which do the work. The preset follows the descriptor table, so its keys and places
 * come from there.
 */
#include "tuner/calibration/options_file.h"

#include "tuner/calibration/parameter_descriptors.h"

#include <QFileInfo>
#include <optional>

namespace tuner {

int portNumberFromOptions(const OptionsFile& options) {
    return portNumberFromOptions(options.document());
}

int portNumberFromOptions(const IniDocument& options) {
    const int port = options.readInteger(kAllSection, kPortKey, kDefaultPort);
    // 258 has the low byte 2 and gives 2; 0 or 3 gives 1.
    return (port & 0xFF) == 2 ? 2 : 1;
}

QString stationModelFromOptions(const OptionsFile& options) {
    return stationModelFromOptions(options.document());
}

QString stationModelFromOptions(const IniDocument& options) {
    return options.readString(kAllSection, kModelKey, kDefaultModel);
}

std::vector<PresetValue> readPreset(const OptionsFile& options, const QString& model) {
    return readPreset(options.document(), model);  // one look for all 29 keys
}

std::vector<PresetValue> readPreset(const IniDocument& doc, const QString& model) {
    std::vector<PresetValue> preset;
    for (const auto& d : parameterDescriptors()) {
        // Hidden positions have an empty key; skipping those 5 of 34 leaves the 29 values, in
        // position order.
        if (d.presetKey[0] == '\0') continue;
        PresetValue value;
        value.key = QString::fromLatin1(d.presetKey);
        value.fieldName = QString::fromLatin1(d.fieldName);
        value.gridColumn = d.gridColumn;
        value.gridRow = d.gridRow;
        // The model text itself serves as the section name.
        value.text = doc.readString(model, value.key, kDefaultPresetValue);
        preset.push_back(value);
    }
    return preset;
}

}  // namespace tuner
