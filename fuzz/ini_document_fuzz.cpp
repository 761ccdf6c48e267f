// The INI layer on any bytes (plan files, the options file, the station's
// state file all come through it). What must hold:
//  - a document written out and read again is the same document, and writing
//    it again gives the same bytes;
//  - a value written under an existing key or a new one reads back as written,
//    before and after the round trip.

#include "common/ini_document.h"

#include "fuzz/fuzz_input.h"

#include <QStringList>

namespace {

// Section and key of every entry line, as a caller would name them.
struct Entry {
    QString section;
    QString key;
};

QList<Entry> entries(const IniDocument& doc) {
    QList<Entry> found;
    QString section;
    bool inSection = false;
    for (const QString& line : doc.lines()) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            const int close = t.indexOf(QLatin1Char(']'));
            section = close < 0 ? t.mid(1) : t.mid(1, close - 1);
            inSection = true;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && !t.startsWith(QLatin1Char(';')) && !line.left(eq).trimmed().isEmpty())
            found.push_back({section, line.left(eq)});
    }
    return found;
}

// A name a program could give: no brackets, no '=', no line break, not blank.
bool plainName(const QString& name) {
    static const QString kBreaking = QStringLiteral("[]=;\r\n");
    if (name.trimmed().isEmpty()) return false;
    for (QChar c : name)
        if (kBreaking.contains(c)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzz::bytes(data, size);
    IniDocument doc = IniDocument::fromBytes(input);

    // Every byte of a Windows-1251 file but 0x98 has its character; a document
    // that holds one of those cannot be written back, as it should be.
    const auto written = doc.toBytes();
    if (!written) return 0;
    const IniDocument again = IniDocument::fromBytes(*written);
    // The same lines give the same lookups: no lookup of every entry (a
    // quadratic cost on a plan of 99 channels) is needed to show it.
    fuzz::require(again.lines() == doc.lines(), "the lines survive a write and a read");
    fuzz::require(again.toBytes() == written, "a second write gives the same bytes");

    // A write into the last entry's section, under its key and under a new one.
    const QList<Entry> found = entries(doc);
    if (found.isEmpty() || !plainName(found.back().section) || !plainName(found.back().key)) return 0;
    const Entry& e = found.back();
    const QString value = QStringLiteral(" новое=значение ");
    const QString fresh = e.key.trimmed() + QStringLiteral("_new");
    doc.writeString(e.section, e.key, value);
    doc.writeString(e.section, fresh, value);
    for (const QString& key : {e.key, fresh}) {
        fuzz::require(doc.value(e.section, key) == value.trimmed(), "a written value reads back", key);
        const auto bytes = doc.toBytes();
        fuzz::require(bytes.has_value(), "a written document is Windows-1251 text");
        fuzz::require(IniDocument::fromBytes(*bytes).value(e.section, key) == value.trimmed(),
                      "a written value survives a write and a read", key);
    }
    return 0;
}
