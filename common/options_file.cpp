/*
 * Serves single options from a path, with no cached content: each call loads the file, and a write
 * loads, changes and saves it. The OptionKey overloads unpack the key and forward to the string
 * ones. Reads go through document(), while writeString loads the file itself to learn of a
 * failure.
 */
#include "common/options_file.h"

#include "common/config_folder.h"

#include <QFileInfo>

namespace {

QString sectionOf(OptionKey k) {
    return QString::fromLatin1(k.section);
}
QString nameOf(OptionKey k) {
    return QString::fromLatin1(k.key);
}

}  // namespace

OptionsFile::OptionsFile() : path_(configFilePath(QString::fromLatin1(kOptionsFileName))) {}

OptionsFile::OptionsFile(QString path) : path_(std::move(path)) {}

IniDocument OptionsFile::document() const {
    if (!QFileInfo::exists(path_)) return {};
    auto loaded = loadIniFile(path_);
    return loaded ? std::move(loaded).value() : IniDocument{};
}

QString OptionsFile::readString(OptionKey key, const QString& def) const {
    return readString(sectionOf(key), nameOf(key), def);
}

int OptionsFile::readInteger(OptionKey key, int def) const {
    return readInteger(sectionOf(key), nameOf(key), def);
}

Result<> OptionsFile::writeString(OptionKey key, const QString& value) {
    return writeString(sectionOf(key), nameOf(key), value);
}

QString OptionsFile::readString(const QString& section, const QString& key, const QString& def) const {
    return document().readString(section, key, def);
}

int OptionsFile::readInteger(const QString& section, const QString& key, int def) const {
    return document().readInteger(section, key, def);
}

Result<> OptionsFile::writeString(const QString& section, const QString& key, const QString& value) {
    IniDocument doc;
    if (QFileInfo::exists(path_)) {
        auto loaded = loadIniFile(path_);
        // document() would turn this failure into an empty document, and saving that would wipe
        // the other keys.
        if (!loaded) return Failure{loaded.error()};
        doc = std::move(loaded).value();
    }
    doc.writeString(section, key, value);
    return saveIniFile(path_, doc);
}

// Port 3 is looked up as "COM3"; whether the device exists is not checked here.
QString mappedPortDevice(const IniDocument& options, int portNumber) {
    return options.readString(QString::fromLatin1(option::kPortsSection),
                              QStringLiteral("COM%1").arg(portNumber), {});
}
