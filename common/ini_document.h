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
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

class IniDocument {
public:
    IniDocument() = default;
    static IniDocument fromText(const QString& text);
    static IniDocument fromLines(const QStringList& lines);
    static IniDocument fromBytes(const QByteArray& cp1251Bytes);

    bool sectionExists(QStringView section) const;  // holds at least one key
    std::optional<QString> value(const QString& section, const QString& key) const;
    // The same without a copy; valid until the document changes.
    std::optional<QStringView> valueView(QStringView section, QStringView key) const;

    // For many look-ups (a plan's 99 sections of 18 keys): a section found
    // once by its index, and a key name prepared once.
    // An entry of a section as it stands: key and value trimmed.
    struct EntryView {
        QStringView key;
        QStringView value;
        std::uint32_t keyHash;
    };
    class Key {
    public:
        explicit Key(const QString& name);
        const QString& name() const { return name_; }
        std::uint32_t hash() const { return hash_; }
        bool matches(const EntryView& entry) const;

    private:
        QString name_;
        std::uint32_t hash_;
    };
    int sectionIndex(QStringView section) const { return findSectionIndex(section); }  // -1: none
    // Every entry of the section in file order.
    template <class F>
    void forEachEntry(int sectionIndex, F&& f) const {
        if (sectionIndex < 0 || static_cast<std::size_t>(sectionIndex) >= sections_.size()) return;
        for (const Line& line : sections_[static_cast<std::size_t>(sectionIndex)].entries)
            if (line.isEntry) f(EntryView{keyOf(line), valueOf(line), line.keyHash});
    }
    // position: where the key usually stands among the section's lines (the
    // look-up starts there; any position finds the key).
    std::optional<QStringView> valueView(int sectionIndex, const Key& key, std::size_t position = 0) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x"; anything else gives def.
    int readInteger(const QString& section, const QString& key, int def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    // Appends raw lines at the end of the document (no parsing of their meaning
    // beyond what a later lookup needs).
    void appendLines(const QStringList& lines);

    // The first section or key of a section that stands a second time (names
    // compared as the look-ups compare them), with its line from 1; nothing
    // when every one stands once.
    struct Repeat {
        int line = 0;
        QString section;
        QString key;  // empty: the section's header itself
    };
    std::optional<Repeat> firstRepeat() const;

    QStringList lines() const;
    QString toText() const;  // lines joined, each followed by CR LF
    // Empty optional when some text is not representable in Windows-1251.
    std::optional<QByteArray> toBytes() const;

private:
    // Every line lives in text_ (offsets), or in owned_ once a write changed it.
    struct Line {
        qsizetype start = 0;
        std::int32_t size = 0;
        std::int32_t owned = -1;
        std::uint32_t keyHash = 0;  // of the folded key
        std::int32_t keyStart = 0;  // trimmed key and value, within the line
        std::int32_t keySize = 0;
        std::int32_t valueStart = 0;
        std::int32_t valueSize = 0;
        bool isEntry = false;
    };
    struct Section {
        std::optional<Line> header;  // none for the lines before the first header
        std::uint32_t nameHash = 0;
        qsizetype nameStart = 0;  // the name, within the header line
        qsizetype nameSize = 0;
        std::vector<Line> entries;
        bool hasKey = false;
    };

    QStringView viewOf(const Line& line) const;
    QStringView keyOf(const Line& line) const { return viewOf(line).mid(line.keyStart, line.keySize); }
    QStringView valueOf(const Line& line) const { return viewOf(line).mid(line.valueStart, line.valueSize); }
    QStringView nameOf(const Section& section) const;
    void splitLines();
    void addStoredLine(qsizetype start, qsizetype size);
    void parseEntry(Line& line, const Section& section, qsizetype firstNonBlank) const;
    Line ownedLine(const QString& text);
    const Section* findSection(QStringView section) const;
    int findSectionIndex(QStringView section) const;
    const Line* findKey(const Section& section, QStringView key) const;
    const Line* findKey(const Section& section, QStringView key, std::uint32_t hash,
                        std::size_t from = 0) const;

    QString text_;
    std::vector<QString> owned_;
    std::vector<Section> sections_{Section{}};
    QHash<std::uint32_t, int> firstSectionByHash_;  // hash of a folded name -> first section
};

// Reads and writes whole INI files. A write goes to a temporary file beside the
// target, which then replaces it, so a failed write leaves the old file whole.
// A plan of 99 channels is 21 KB, the options file less: a longer file is
// refused before it is read whole.
inline constexpr qint64 kMaxIniFileBytes = 1024 * 1024;
Result<IniDocument> loadIniFile(const QString& path);
// The document of a file's bytes, as loadIniFile reads them (Windows-1251, or
// UTF-8 after a hand edit).
IniDocument iniDocumentFromFileBytes(const QByteArray& bytes);
Result<> saveIniFile(const QString& path, const IniDocument& doc);
// The bytes saveIniFile writes, or why the text cannot be written (path names the file).
Result<QByteArray> iniFileBytes(const QString& path, const IniDocument& doc);
