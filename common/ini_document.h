#pragma once
// An INI text with the rules of the Windows profile functions that the plan
// files and the options file rely on:
//  - section and key names match without regard to letter case (Cyrillic too);
//  - blanks around section names, keys and values are ignored;
//  - the first matching section and the first matching key win;
//  - a write replaces a value where it stands, adds a missing key after the
//    last entry of its section, and adds a missing section at the end;
//  - the file is Windows-1251 text, every line ending in CR LF.
// Lines that are not entries (comments, blank lines, text before the first
// section) are kept as they are.

#include "common/result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class IniDocument {
public:
    IniDocument() = default;
    static IniDocument fromText(const QString& text);
    static IniDocument fromLines(const QStringList& lines);
    static IniDocument fromBytes(const QByteArray& cp1251Bytes);

    bool sectionExists(const QString& section) const;  // holds at least one key
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x"; anything else gives def.
    int readInteger(const QString& section, const QString& key, int def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    // Appends raw lines at the end of the document (no parsing of their meaning
    // beyond what a later lookup needs).
    void appendLines(const QStringList& lines);

    QStringList lines() const;
    QString toText() const;  // lines joined, each followed by CR LF
    // Empty optional when some text is not representable in Windows-1251.
    std::optional<QByteArray> toBytes() const;

private:
    struct Entry {
        QString line;     // the raw line
        QString keyFold;  // folded key, empty when the line is no entry
        QString value;    // trimmed value of an entry
    };
    struct Section {
        QString nameFold;        // empty for the lines before the first header
        std::optional<QString> header;  // raw header line
        std::vector<Entry> entries;
        QHash<QString, int> firstKey;  // folded key -> index in entries
    };

    void addLine(const QString& line);
    const Section* findSection(const QString& section) const;

    std::vector<Section> sections_{Section{}};
    QHash<QString, int> firstSection_;  // folded name -> index in sections_
};

// Reads and writes whole INI files. A write goes to a temporary file beside the
// target, which then replaces it, so a failed write leaves the old file whole.
std::optional<IniDocument> loadIniFile(const QString& path, QString* error = nullptr);
Result<> saveIniFile(const QString& path, const IniDocument& doc);
