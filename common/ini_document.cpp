/*
 * Holds an INI text as a list of sections, each with its header and lines in file order, and
 * answers look-ups without changing the layout. Loading chooses the encoding, cuts the text into
 * lines and passes each one to addStoredLine, which opens a section or adds the line to the latest
 * one. Lines are offsets into one shared text; a line changed by a write points to a string of its
 * own instead. Look-ups compare a hash of the case-folded name first and the letters after. Saving
 * joins the lines again, encodes them and hands the bytes to the atomic save.
 */
#include "common/ini_document.h"

#include "common/atomic_file.h"

#include "common/cp1251.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Section and key names compare without regard to case. The names of the
// programs' files are ASCII and Cyrillic: those fold by table, anything else
// through Qt's case folding of the character.
[[gnu::always_inline]] inline char16_t foldChar(char16_t u) {
    // Each range maps by a fixed distance: "K" 0x4B to 0x6B, "Я" U+042F to U+044F, "Ё" U+0401 to
    // U+0451. The lower-case Cyrillic range returns as it is, which spares the Qt call.
    if (u < 0x80) return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 0x20) : u;
    if (u >= 0x0410 && u <= 0x042F) return static_cast<char16_t>(u + 0x20);
    if (u >= 0x0400 && u <= 0x040F) return static_cast<char16_t>(u + 0x50);
    if (u >= 0x0430 && u <= 0x045F) return u;
    return QChar::toCaseFolded(u);
}

// nameHash and parseEntry both start from this value; their results are compared with each other,
// so they must go on sharing it.
constexpr std::uint32_t kHashSeed = 2166136261u;

[[gnu::always_inline]] inline std::uint32_t hashStep(std::uint32_t h, char16_t u) {
    // The ASCII fold without a branch: for "K" the difference is 10, below 26, so bit 0x20 is set
    // and gives "k"; for "1" the unsigned difference wraps to a huge number and nothing changes.
    // It must agree with foldChar, or names that sameName calls equal would hash apart and not be
    // found.
    u = u < 0x80 ? static_cast<char16_t>(u | ((static_cast<unsigned>(u - u'A') < 26u) << 5)) : foldChar(u);
    return (h ^ u) * 16777619u;
}

std::uint32_t nameHash(QStringView name) {
    std::uint32_t h = kHashSeed;
    for (QChar c : name) h = hashStep(h, c.unicode());
    return h;
}

bool sameName(QStringView a, QStringView b) {
    // Folding maps one character to one character, so names of different length cannot match.
    if (a.size() != b.size()) return false;
    if (std::equal(a.begin(), a.end(), b.begin())) return true;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldChar(a[i].unicode()) != foldChar(b[i].unicode())) return false;
    return true;
}

[[gnu::always_inline]] inline bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return u == u' ' || (u >= u'\t' && u <= u'\r');
    if (u >= 0x0400 && u <= 0x04FF) return false;  // Cyrillic
    // Takes in the no-break space too, so one at the edge of a name or value is trimmed.
    return c.isSpace();
}

// The range of the trimmed text inside [from, to) of view.
std::pair<qsizetype, qsizetype> trimmedRange(QStringView view, qsizetype from, qsizetype to) {
    while (from < to && isBlank(view[from])) ++from;
    while (to > from && isBlank(view[to - 1])) --to;
    // Gives a start and a length, not an end. All-blank text gives length 0.
    return {from, to - from};
}

// Well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF); stops at the first fault.
bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p++;
        if (b < 0x80) continue;
        int more = 0;
        char32_t c = 0;
        // Lead bytes 0xC0 and 0xC1 could only begin overlong forms and those above 0xF4 only code
        // points past the limit, so they are refused here along with stray continuation bytes.
        if (b >= 0xC2 && b <= 0xDF)
            more = 1, c = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            more = 2, c = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4)
            more = 3, c = b & 0x07;
        else
            return false;
        // A sequence cut off by the end of the data is a fault; the test also keeps the loop below
        // inside the buffer.
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        p += more;
        // The value shows what the lead byte cannot: E0 80 80 decodes to 0, below 0x800, so it is
        // overlong; ED A0 80 decodes to 0xD800, a surrogate.
        if ((more == 2 && c < 0x800) || (more == 3 && c < 0x10000) || c > 0x10FFFF ||
            (c >= 0xD800 && c <= 0xDFFF))
            return false;
    }
    return true;
}

}  // namespace

// Lines keep offsets and not pointers because text_ may move when appendLines grows it. For the
// same reason a view from here must not be kept across a change of the document.
QStringView IniDocument::viewOf(const Line& line) const {
    if (line.owned >= 0) return owned_[static_cast<std::size_t>(line.owned)];
    return QStringView(text_).mid(line.start, line.size);
}

// The section must have a header. Callers test for one or take the index from firstSectionByHash_,
// which lists only sections with headers.
QStringView IniDocument::nameOf(const Section& section) const {
    return viewOf(*section.header).mid(section.nameStart, section.nameSize);
}

IniDocument IniDocument::fromText(const QString& text) {
    IniDocument doc;
    doc.text_ = text;
    doc.splitLines();
    return doc;
}

void IniDocument::splitLines() {
    const QChar* all = text_.constData();
    const qsizetype length = text_.size();
    qsizetype start = 0;
    while (start < length) {
        qsizetype nl = start;
        while (nl < length && all[nl] != QLatin1Char('\n')) ++nl;
        // The last line may lack its LF. A text that does end in LF leaves start equal to length,
        // so no extra empty line is added after it.
        const bool last = nl == length;
        qsizetype size = nl - start;
        // Only the CR of a line's own CR LF goes (and one at the very end); a
        // stray CR before it is text of the line and is written back as it was.
        if (size > 0 && all[start + size - 1] == QLatin1Char('\r')) --size;
        addStoredLine(start, size);
        if (last) break;
        start = nl + 1;
    }
}

IniDocument IniDocument::fromLines(const QStringList& lines) {
    IniDocument doc;
    doc.appendLines(lines);
    return doc;
}

IniDocument IniDocument::fromBytes(const QByteArray& cp1251Bytes) {
    // Decoded and split in one pass: plan files are read whole at every load.
    IniDocument doc;
    const auto& characters = cp1251Characters();
    const qsizetype length = cp1251Bytes.size();
    doc.text_ = QString(length, Qt::Uninitialized);
    // A plan file has a section about every 200 bytes.
    doc.sections_.reserve(static_cast<std::size_t>(length / 200 + 2));
    // Filled by addStoredLine along with sections_, hence the same estimate.
    doc.firstSectionByHash_.reserve(length / 200 + 2);
    QChar* out = doc.text_.data();
    const char* in = cp1251Bytes.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char b = in[i];
        // One byte makes one character, so i is both the byte and the text offset. addStoredLine
        // below reads text_ while its tail is still unset, which works because it looks only at
        // the line just decoded.
        out[i] = QChar(characters[static_cast<unsigned char>(b)]);
        if (b != '\n') continue;
        qsizetype size = i - start;
        if (size > 0 && in[start + size - 1] == '\r') --size;  // only the line's own CR LF
        doc.addStoredLine(start, size);
        start = i + 1;
    }
    // A last line without LF was not stored by the loop.
    if (start < length) {
        qsizetype size = length - start;
        if (in[length - 1] == '\r') --size;
        doc.addStoredLine(start, size);
    }
    return doc;
}

void IniDocument::appendLines(const QStringList& lines) {
    qsizetype total = text_.size();
    for (const QString& line : lines) total += line.size();
    text_.reserve(total);
    for (const QString& line : lines) {
        const qsizetype start = text_.size();
        // The lines are joined with nothing between them, as the offsets alone part them: "[A]"
        // and "k=1" become "[A]k=1" with ranges 0 to 3 and 3 to 6.
        text_ += line;
        addStoredLine(start, line.size());
    }
}

// Marks the line as an entry and records where its key and value stand, or leaves it as plain text
// that is only written back. first must be the index of an existing non-blank character.
void IniDocument::parseEntry(Line& line, const Section& section, qsizetype first) const {
    line.isEntry = false;
    // Lines before the first header are not entries, even when they hold "=".
    if (!section.header) return;
    const QStringView view = viewOf(line);
    const QChar* d = view.data();
    const qsizetype n = view.size();
    if (d[first] == QLatin1Char(';')) return;
    // The key up to "=", trimmed, and its hash, in one pass.
    std::uint32_t hash = kHashSeed;
    // keyHash follows hash only at non-blank characters, so blanks before "=" drop out while
    // blanks inside the key count. For "Key = 5" it stays at the hash of "Key", keyEnd is 3, eq is
    // 4, and the value is found at 6 with length 1.
    std::uint32_t keyHash = hash;
    qsizetype keyEnd = first;
    qsizetype eq = first;
    for (; eq < n; ++eq) {
        const QChar c = d[eq];
        if (c == QLatin1Char('=')) break;
        hash = hashStep(hash, c.unicode());
        if (!isBlank(c)) {
            keyHash = hash;
            keyEnd = eq + 1;
        }
    }
    // No "=" at all, or nothing before it: not an entry.
    if (eq == n || eq == 0 || keyEnd == first) return;
    // The first "=" divides the line, so "a=b=c" has the value "b=c".
    const auto [valueStart, valueSize] = trimmedRange(view, eq + 1, n);
    line.isEntry = true;
    line.keyStart = static_cast<std::int32_t>(first);
    line.keySize = static_cast<std::int32_t>(keyEnd - first);
    line.valueStart = static_cast<std::int32_t>(valueStart);
    line.valueSize = static_cast<std::int32_t>(valueSize);
    line.keyHash = keyHash;
}

// Sorts one line of text_ into the document. Order matters: a line belongs to the section whose
// header was stored last, so lines must arrive in file order.
void IniDocument::addStoredLine(qsizetype start, qsizetype size) {
    Line line;
    line.start = start;
    line.size =
        static_cast<std::int32_t>(std::min<qsizetype>(size, std::numeric_limits<std::int32_t>::max()));
    const QStringView view = viewOf(line);
    qsizetype first = 0;
    while (first < view.size() && isBlank(view[first])) ++first;
    if (first < view.size() && view[first] == QLatin1Char('[')) {
        // "[name]" with optional blanks around; the name is what stands between
        // the brackets (the closing bracket may be missing, as the profile
        // functions allow), trimmed.
        const qsizetype open = first + 1;
        // Text after the first closing bracket is not part of the name but stays in the header
        // line and is written back.
        qsizetype close = view.indexOf(QLatin1Char(']'), open);
        if (close < 0) close = view.size();
        Section section;
        section.header = line;
        const auto [nameStart, nameSize] = trimmedRange(view, open, close);
        section.nameStart = nameStart;
        section.nameSize = nameSize;
        section.nameHash = nameHash(view.mid(nameStart, nameSize));
        section.entries.reserve(20);  // a plan's channel has 18 keys
        sections_.push_back(std::move(section));
        // The first of equal sections wins.
        const int index = static_cast<int>(sections_.size()) - 1;
        // The map is keyed by the hash alone. A different name with an equal hash therefore gets
        // no slot of its own, and findSectionIndex reaches it by scanning on from the first.
        if (!firstSectionByHash_.contains(sections_.back().nameHash))
            firstSectionByHash_.insert(sections_.back().nameHash, index);
        return;
    }
    // There is always a last section: the document starts with one that has no header, for the
    // lines before the first.
    Section& section = sections_.back();
    // A blank line has no first character to parse and keeps isEntry false.
    if (first < view.size()) parseEntry(line, section, first);
    section.hasKey |= line.isEntry;
    section.entries.push_back(line);
}

int IniDocument::findSectionIndex(QStringView name) const {
    const auto [start, size] = trimmedRange(name, 0, name.size());
    name = name.mid(start, size);
    const std::uint32_t hash = nameHash(name);
    const auto it = firstSectionByHash_.constFind(hash);
    // Each section's hash is in the map, so a missing hash proves that no such section exists.
    if (it == firstSectionByHash_.constEnd()) return -1;
    if (sameName(nameOf(sections_[static_cast<std::size_t>(*it)]), name)) return *it;
    // Another name with the same hash came first: look further.
    for (std::size_t i = static_cast<std::size_t>(*it) + 1; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (s.header && s.nameHash == hash && sameName(nameOf(s), name)) return static_cast<int>(i);
    }
    return -1;
}

const IniDocument::Section* IniDocument::findSection(QStringView name) const {
    const int index = findSectionIndex(name);
    return index < 0 ? nullptr : &sections_[static_cast<std::size_t>(index)];
}

const IniDocument::Line* IniDocument::findKey(const Section& section, QStringView key) const {
    const auto [start, size] = trimmedRange(key, 0, key.size());
    key = key.mid(start, size);
    return findKey(section, key, nameHash(key));
}

// key must come trimmed and hash must be its nameHash, as the overload above and the Key class
// prepare them.
const IniDocument::Line* IniDocument::findKey(const Section& section, QStringView key, std::uint32_t hash,
                                              std::size_t from) const {
    const auto matches = [&](const Line& line) {
        return line.isEntry && line.keyHash == hash && sameName(keyOf(line), key);
    };
    const std::size_t n = section.entries.size();
    // A position past the end, or one where another key stands, only loses the hint: the scan
    // below still finds the key.
    if (from < n && matches(section.entries[from])) {
        // The first of equal keys wins: the hint holds only when none stands before it.
        for (std::size_t i = 0; i < from; ++i)
            if (matches(section.entries[i])) return &section.entries[i];
        return &section.entries[from];
    }
    for (const Line& line : section.entries)
        if (matches(line)) return &line;
    return nullptr;
}

bool IniDocument::sectionExists(QStringView section) const {
    // A section exists for the profile functions when any section of that
    // name holds a key.
    const int first = findSectionIndex(section);
    if (first < 0) return false;
    const Section& found = sections_[static_cast<std::size_t>(first)];
    // The flag spares a walk through the entries. When the first section is empty, later ones of
    // the same name are tried, so an empty [A] followed by an [A] with k=1 exists.
    if (found.hasKey) return true;
    const QStringView name = nameOf(found);
    for (std::size_t i = static_cast<std::size_t>(first) + 1; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        if (s.header && s.hasKey && s.nameHash == found.nameHash && sameName(nameOf(s), name)) return true;
    }
    return false;
}

// An entry with nothing after "=" gives an empty view, while a missing section or key gives no
// value at all; callers can tell the two apart.
std::optional<QStringView> IniDocument::valueView(QStringView section, QStringView key) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    const Line* line = findKey(*s, key);
    if (!line) return std::nullopt;
    return valueOf(*line);
}

// hash_ is made from the trimmed name_, so name_ must stay declared before it in the class.
IniDocument::Key::Key(const QString& name) : name_(name.trimmed()), hash_(nameHash(name_)) {}

bool IniDocument::Key::matches(const EntryView& entry) const {
    return entry.keyHash == hash_ && sameName(entry.key, name_);
}

std::optional<QStringView> IniDocument::valueView(int sectionIndex, const Key& key,
                                                  std::size_t position) const {
    // Accepts the -1 that sectionIndex returns for an unknown section, so callers need not test it
    // first.
    if (sectionIndex < 0 || static_cast<std::size_t>(sectionIndex) >= sections_.size()) return std::nullopt;
    const Line* line =
        findKey(sections_[static_cast<std::size_t>(sectionIndex)], key.name(), key.hash(), position);
    if (!line) return std::nullopt;
    return valueOf(*line);
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const auto view = valueView(section, key);
    if (!view) return std::nullopt;
    return view->toString();
}

QString IniDocument::readString(const QString& section, const QString& key, const QString& def) const {
    // def stands in only for a missing key; a key with an empty value gives the empty string.
    return value(section, key).value_or(def);
}

int IniDocument::readInteger(const QString& section, const QString& key, int def) const {
    const auto text = value(section, key);
    // Unlike readString, an empty value counts as missing here.
    if (!text || text->isEmpty()) return def;
    bool ok = false;
    int result;
    // "0x1F" gives 31. The digits are read as unsigned, so "0xFFFFFFFF" is accepted and becomes
    // -1, while a ninth significant digit overflows and gives def.
    if (text->startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        result = static_cast<int>(text->mid(2).toUInt(&ok, 16));
    else
        result = text->toInt(&ok, 10);
    // Trailing text or a number out of range fails the whole conversion: "12abc" gives def, not
    // 12.
    return ok ? result : def;
}

// Strings are only added to owned_, so the index kept in a line stays right after later writes.
// The caller fills in the key and value offsets.
IniDocument::Line IniDocument::ownedLine(const QString& text) {
    owned_.push_back(text);
    Line line;
    line.owned = static_cast<int>(owned_.size()) - 1;
    line.size = static_cast<std::int32_t>(text.size());
    return line;
}

void IniDocument::writeString(const QString& section, const QString& key, const QString& value) {
    const QString trimmedKey = key.trimmed();
    const QString line = trimmedKey + QLatin1Char('=') + value;
    const int index = findSectionIndex(section);
    if (index < 0) {
        // Goes through the normal parsing, which enters the new section in the hash map and marks
        // it as holding a key.
        appendLines({QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), line});
        return;
    }
    Section& s = sections_[static_cast<std::size_t>(index)];
    // The written line holds the key as given; its value is the value trimmed.
    auto written = [&] {
        Line l = ownedLine(line);
        // For key "Mode" and value " 3 " the line is "Mode= 3 ": the search starts at 5, and the
        // value is at 6 with length 1. The blanks are saved but not read back.
        const auto [valueStart, valueSize] =
            trimmedRange(QStringView(line), trimmedKey.size() + 1, line.size());
        l.isEntry = true;
        l.keyStart = 0;
        l.keySize = static_cast<std::int32_t>(trimmedKey.size());
        l.keyHash = nameHash(trimmedKey);
        l.valueStart = static_cast<std::int32_t>(valueStart);
        l.valueSize = static_cast<std::int32_t>(valueSize);
        return l;
    };
    if (const Line* found = findKey(s, key)) {
        // findKey returns a pointer to const; its distance from the start of the entries gives the
        // same line for writing.
        Line& e = s.entries[static_cast<std::size_t>(found - s.entries.data())];
        // The whole line is replaced, spelling and spacing included: writing "Mode" with 2 over
        // "mode = 1" leaves "Mode=2".
        e = written();
        return;
    }
    // After the last non-blank line of the section, before trailing blank lines.
    std::size_t at = s.entries.size();
    while (at > 0 && viewOf(s.entries[at - 1]).trimmed().isEmpty()) --at;
    // With the lines "k=1", "" and "" the new one goes in at index 1, so the gap before the next
    // header stays. In a section without text it comes right after the header.
    s.entries.insert(s.entries.begin() + static_cast<std::ptrdiff_t>(at), written());
    // sectionExists relies on this flag, and a section that held only comments gets its first key
    // here.
    s.hasKey = true;
}

std::optional<IniDocument::Repeat> IniDocument::firstRepeat() const {
    // Names are compared by their folded hash first and only on a match by
    // their letters: a plan has a hundred sections of a dozen keys each.
    struct Seen {
        std::uint32_t hash;
        QStringView name;
    };
    auto repeated = [](const std::vector<Seen>& seen, std::uint32_t hash, QStringView name) {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const Seen& s) { return s.hash == hash && sameName(s.name, name); });
    };
    int line = 0;
    std::vector<Seen> sections, keys;
    sections.reserve(sections_.size());
    for (const Section& s : sections_) {
        if (s.header) {
            ++line;
            const QStringView name = nameOf(s);
            if (repeated(sections, s.nameHash, name)) return Repeat{line, name.toString(), {}};
            sections.push_back({s.nameHash, name});
        }
        // Keys are compared within one section; the same key in two sections is no repeat.
        keys.clear();
        for (const Line& e : s.entries) {
            // Counted before the test below, so comments and blank lines also advance the number.
            ++line;
            if (!s.header || !e.isEntry) continue;
            const QStringView key = keyOf(e);
            const std::uint32_t hash = nameHash(key);
            if (repeated(keys, hash, key)) return Repeat{line, nameOf(s).toString(), key.toString()};
            keys.push_back({hash, key});
        }
    }
    return std::nullopt;
}

QStringList IniDocument::lines() const {
    QStringList out;
    for (const Section& s : sections_) {
        if (s.header) out << viewOf(*s.header).toString();
        for (const Line& e : s.entries) out << viewOf(e).toString();
    }
    return out;
}

QString IniDocument::toText() const {
    QString text;
    // An estimate of 20 line ends of two characters for each section; a wrong guess costs only a
    // reallocation.
    text.reserve(text_.size() + 2 * static_cast<qsizetype>(sections_.size()) * 20);
    auto add = [&](const Line& line) {
        text += viewOf(line);
        // Added to each line whatever ended it when read, so a file with bare LF is saved with CR
        // LF.
        text += QLatin1String("\r\n");
    };
    for (const Section& s : sections_) {
        if (s.header) add(*s.header);
        for (const Line& e : s.entries) add(e);
    }
    return text;
}

std::optional<QByteArray> IniDocument::toBytes() const {
    return encodeCp1251(toText());
}

Result<IniDocument> loadIniFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("Не удается открыть файл \"%1\": %2").arg(path, file.errorString())};
    // read() and not size(): a FIFO or a device has no size.
    const QByteArray bytes = file.read(kMaxIniFileBytes + 1);
    // One byte more than the limit was asked for, so that a longer file shows: 1048576 bytes pass,
    // 1048577 are refused.
    if (bytes.size() > kMaxIniFileBytes)
        return Failure{
            QStringLiteral("Файл \"%1\" не прочитан: он длиннее %2 КБ, а план или файл настроек занимает "
                           "несколько десятков килобайт")
                .arg(path, QString::number(kMaxIniFileBytes / 1024))};
    return iniDocumentFromFileBytes(bytes);
}

IniDocument iniDocumentFromFileBytes(const QByteArray& bytes) {
    // A hand edit in a modern editor saves UTF-8: a file with a byte order
    // mark, or with non-ASCII text that is valid UTF-8, is read as such
    // (Windows-1251 Cyrillic is never valid UTF-8). Writes stay Windows-1251.
    // The check stops at the first byte that cannot be UTF-8, so a
    // Windows-1251 plan costs no decoding attempt.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // The mark is left out of the text, or it would stand before the first "[" and hide that
    // header.
    const QByteArrayView body = bom ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    const bool nonAscii = std::any_of(body.begin(), body.end(), [](char c) { return (c & 0x80) != 0; });
    // "Да" in Windows-1251 is C4 E0: C4 opens a two-byte sequence, E0 cannot continue it, and the
    // bytes go to fromBytes. Plain ASCII goes there too, as both readings agree on it.
    if ((bom || nonAscii) && isValidUtf8(body)) return IniDocument::fromText(QString::fromUtf8(body));
    return IniDocument::fromBytes(bytes);
}

// All or nothing: one character outside the code page fails the whole document, so no text is
// saved with substitutes.
Result<QByteArray> iniFileBytes(const QString& path, const IniDocument& doc) {
    auto bytes = doc.toBytes();
    if (!bytes)
        return Failure{
            QStringLiteral(
                "Файл \"%1\" не записан: текст содержит символы, которых нет в кодировке Windows-1251.")
                .arg(path)};
    return std::move(*bytes);
}

Result<> saveIniFile(const QString& path, const IniDocument& doc) {
    const Result<QByteArray> bytes = iniFileBytes(path, doc);
    // The bytes are made before the target is touched, so a text that cannot be encoded leaves the
    // old file as it was.
    if (!bytes) return Failure{bytes.error()};
    return saveFileAtomically(path, *bytes);
}
