#pragma once
// "V314Options.ini", the options file both programs share, and its keys,
// named once. Every read looks at the file as it is now, as the profile
// functions do (a missing or unreadable file, or a missing key, gives the
// default); a write changes one key and keeps everything else, the other
// program's keys included.

#include "common/ini_document.h"
#include "common/result.h"

#include <QString>

// A key of the options file.
struct OptionKey {
    const char* section;
    const char* key;
};

namespace option {
inline constexpr OptionKey Port{"All", "Port"};         // COM1 or COM2 of both programs
inline constexpr OptionKey StationModel{"All", "Poz"};  // the tuning tool's station model
inline constexpr OptionKey Trace{"All", "Trace"};       // 1: hex trace of the serial line
inline constexpr OptionKey BackupBeforeWrite{"All",
                                             "BackupBeforeWrite"};  // "Сохранять копию станции перед записью"
inline constexpr OptionKey VerifyAfterWrite{"All", "VerifyAfterWrite"};  // "Проверять запись чтением"
inline constexpr OptionKey SpreadsheetProgram{"All", "SpreadsheetProgram"};
inline constexpr OptionKey BlockWriteHeader{"All", "BlockWriteHeader"};
inline constexpr const char* kPortsSection = "Ports";      // "COMn" = device path
inline constexpr const char* kHistorySection = "History";  // the workshop ledger's server
}  // namespace option

class OptionsFile {
public:
    // The user's: V314Options.ini in the configuration folder.
    OptionsFile();
    explicit OptionsFile(QString path);
    const QString& path() const { return path_; }

    QString readString(OptionKey key, const QString& def) const;
    int readInteger(OptionKey key, int def) const;
    Result<> writeString(OptionKey key, const QString& value);
    // Sections named at run time: a model's preset, a port's device.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    // Replaces the value in place or adds it; the whole file is saved again.
    // An existing file that cannot be read is left alone and the write fails.
    Result<> writeString(const QString& section, const QString& key, const QString& value);

    // The file as it is now; empty when missing or unreadable.
    IniDocument document() const;

private:
    QString path_;
};

// The device port n is mapped to in section "Ports" ("COMn"); empty when none.
QString mappedPortDevice(const IniDocument& options, int portNumber);
