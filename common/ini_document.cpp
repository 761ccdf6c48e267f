#include "common/ini_document.h"

#include "common/atomic_file.h"

#include "cp1251.h"

#include <QFile>

namespace {

QString fold(const QString& name) { return name.trimmed().toCaseFolded(); }

// "[name]" with optional blanks around; the name is what stands between the
// brackets (the closing bracket may be missing, as the profile functions allow).
std::optional<QString> sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return std::nullopt;
    const int close = t.indexOf(QLatin1Char(']'));
    return close < 0 ? t.mid(1) : t.mid(1, close - 1);
}

}  // namespace

IniDocument IniDocument::fromText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return fromLines(lines);
}

IniDocument IniDocument::fromLines(const QStringList& lines) {
    IniDocument doc;
    doc.appendLines(lines);
    return doc;
}

IniDocument IniDocument::fromBytes(const QByteArray& cp1251Bytes) {
    return fromText(decodeCp1251(cp1251Bytes));
}

void IniDocument::appendLines(const QStringList& lines) {
    for (const QString& line : lines) addLine(line);
}

void IniDocument::addLine(const QString& line) {
    if (const auto name = sectionName(line)) {
        Section section;
        section.nameFold = fold(*name);
        section.header = line;
        sections_.push_back(std::move(section));
        // The first of equal sections wins.
        if (!firstSection_.contains(sections_.back().nameFold))
            firstSection_.insert(sections_.back().nameFold, static_cast<int>(sections_.size()) - 1);
        return;
    }
    Section& section = sections_.back();
    Entry entry{line, {}, {}};
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && section.header && !line.trimmed().startsWith(QLatin1Char(';'))) {
        entry.keyFold = fold(line.left(eq));
        entry.value = line.mid(eq + 1).trimmed();
        if (!entry.keyFold.isEmpty() && !section.firstKey.contains(entry.keyFold))
            section.firstKey.insert(entry.keyFold, static_cast<int>(section.entries.size()));
    }
    section.entries.push_back(std::move(entry));
}

const IniDocument::Section* IniDocument::findSection(const QString& section) const {
    const auto it = firstSection_.constFind(fold(section));
    return it == firstSection_.constEnd() ? nullptr : &sections_[*it];
}

bool IniDocument::sectionExists(const QString& section) const {
    // A section exists for the profile functions when any section of that
    // name holds a key.
    const QString name = fold(section);
    for (const Section& s : sections_)
        if (s.header && s.nameFold == name && !s.firstKey.isEmpty()) return true;
    return false;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    const auto it = s->firstKey.constFind(fold(key));
    if (it == s->firstKey.constEnd()) return std::nullopt;
    return s->entries[*it].value;
}

QString IniDocument::readString(const QString& section, const QString& key, const QString& def) const {
    return value(section, key).value_or(def);
}

int IniDocument::readInteger(const QString& section, const QString& key, int def) const {
    const auto text = value(section, key);
    if (!text || text->isEmpty()) return def;
    bool ok = false;
    int result;
    if (text->startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        result = static_cast<int>(text->mid(2).toUInt(&ok, 16));
    else
        result = text->toInt(&ok, 10);
    return ok ? result : def;
}

void IniDocument::writeString(const QString& section, const QString& key, const QString& value) {
    const QString line = key.trimmed() + QLatin1Char('=') + value;
    const auto sit = firstSection_.constFind(fold(section));
    if (sit == firstSection_.constEnd()) {
        addLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        addLine(line);
        return;
    }
    Section& s = sections_[*sit];
    const QString keyFold = fold(key);
    if (const auto kit = s.firstKey.constFind(keyFold); kit != s.firstKey.constEnd()) {
        Entry& e = s.entries[*kit];
        e.line = line;
        e.value = value.trimmed();
        return;
    }
    // After the last non-blank line of the section, before trailing blank lines.
    int at = static_cast<int>(s.entries.size());
    while (at > 0 && s.entries[at - 1].line.trimmed().isEmpty()) --at;
    s.entries.insert(s.entries.begin() + at, Entry{line, keyFold, value.trimmed()});
    for (auto it = s.firstKey.begin(); it != s.firstKey.end(); ++it)
        if (*it >= at) ++*it;
    s.firstKey.insert(keyFold, at);
}

QStringList IniDocument::lines() const {
    QStringList out;
    for (const Section& s : sections_) {
        if (s.header) out << *s.header;
        for (const Entry& e : s.entries) out << e.line;
    }
    return out;
}

QString IniDocument::toText() const {
    QString text;
    for (const QString& line : lines()) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

std::optional<QByteArray> IniDocument::toBytes() const { return encodeCp1251(toText()); }

std::optional<IniDocument> loadIniFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Не удается открыть файл \"%1\": %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return IniDocument::fromBytes(file.readAll());
}

Result<> saveIniFile(const QString& path, const IniDocument& doc) {
    const auto bytes = doc.toBytes();
    if (!bytes)
        return Failure{QStringLiteral("Файл \"%1\" не записан: текст содержит символы, которых нет в кодировке Windows-1251.").arg(path)};
    return saveFileAtomically(path, *bytes);
}
