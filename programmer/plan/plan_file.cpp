/*
 * Turns a channel plan into an INI document and back. Both directions walk kChannelKeys, which
 * ties a key's name to its table column, so a saved row and a loaded row agree by construction.
 * The save starts from the settings lines, adds the two codes, then writes one section per row.
 * The load counts the numbered sections first, then fills settings, codes and rows, putting a
 * default wherever a key is missing. Repeated names are refused in loadPlanFile, before
 * planFromDocument runs; a document passed straight to planFromDocument skips that check.
 */
#include "programmer/plan/plan_file.h"

#include "programmer/plan/cell_texts.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/station/station_image.h"

#include <array>

namespace {

const QString kSection = QString::fromUtf8(kGeneralSection);

// Text keys go to a cell of the row as they stand; Box keys go to one of its bools through boxOf
// and are written as "да" or "нет".
enum class KeyKind { Text, Box };

struct ChannelKey {
    const char* key;
    Column column;
    KeyKind kind;
    const char* def;  // the load's value for a missing key
};

// The 18 channel keys in writing order.
constexpr ChannelKey kChannelKeys[] = {
    {"Номер", Column::Number, KeyKind::Text, "1"},      {"Rx", Column::Rx, KeyKind::Text, "144000"},
    {"Tx", Column::Tx, KeyKind::Text, "144000"},        {"CTCSS_Rx", Column::CtcRx, KeyKind::Text, "Нет"},
    {"CTCSS_Tx", Column::CtcTx, KeyKind::Text, "Нет"},  {"DCS_Rx", Column::DcsRx, KeyKind::Text, "Нет"},
    {"DCS_Tx", Column::DcsTx, KeyKind::Text, "Нет"},    {"Тон_Rx", Column::ToneRx, KeyKind::Text, "Нет"},
    {"Тон_Tx", Column::ToneTx, KeyKind::Text, "Нет"},   {"ШП", Column::Squelch, KeyKind::Text, "1"},
    {"P_max", Column::PowerMax, KeyKind::Text, "1"},    {"P_min", Column::PowerMin, KeyKind::Text, "1"},
    {"Сканировать", Column::Scan, KeyKind::Box, "нет"}, {"Sw", Column::Spacing, KeyKind::Text, "25"},
    {"Id_Тон", Column::IdTone, KeyKind::Box, "нет"},    {"Tx_Off", Column::TxOff, KeyKind::Text, "Норм"},
    {"Время", Column::Time, KeyKind::Text, "Нет"},      {"Активен", Column::Active, KeyKind::Box, "нет"},
};

// The load's defaults for the 26 general keys, in layoutKeys() order.
const QStringList& generalDefaults() {
    static const QStringList defaults = [] {
        QStringList d{QStringLiteral("100000"), QStringLiteral("1000")};
        for (int n = 0; n < 10; ++n) d << QStringLiteral("1000");
        for (int n = 0; n < 4; ++n) d << QStringLiteral("1");
        // Two entries, ten tones and four powers stand before these ten, which makes 26. The load
        // picks a default by index alone, so a key added to or moved in layoutKeys() needs the
        // same change here.
        d << QStringLiteral("1") << QStringLiteral("8") << QStringLiteral("1") << QStringLiteral("+")
          << QStringLiteral("00") << QStringLiteral("+") << QStringLiteral("-") << QStringLiteral("-")
          << QStringLiteral("-") << QStringLiteral("1");
        return d;
    }();
    return defaults;
}

// The section name of channel n ("1", "2", ...) without making a string of it.
struct SectionName {
    // Digits are laid from the end of the buffer backwards: 42 puts "2" at index 9 and "4" at
    // index 8, so start is 8. Zero still gives one digit, as the loop body runs before its test. n
    // must not be negative.
    explicit SectionName(int n) {
        qsizetype at = sizeof text / sizeof text[0];
        do text[--at] = static_cast<char16_t>(u'0' + n % 10);
        while ((n /= 10) > 0 && at > 0);
        start = at;
    }
    // The view points into this object and must not outlive it. Callers use it inside the same
    // expression that creates the temporary.
    QStringView view() const { return QStringView(text + start, std::size(text) - start); }
    char16_t text[10] = {};
    qsizetype start = 0;
};

// Columns other than Scan and IdTone fall through to active, so call this only for a column whose
// kind is Box.
bool& boxOf(ChannelRow& row, Column c) {
    return c == Column::Scan ? row.scan : c == Column::IdTone ? row.idTone : row.active;
}
bool boxOf(const ChannelRow& row, Column c) {
    return c == Column::Scan ? row.scan : c == Column::IdTone ? row.idTone : row.active;
}

}  // namespace

IniDocument planDocument(const ChannelTable& table, const QStringList& settingsLines, std::uint8_t bandCode,
                         std::uint8_t moduleType) {
    IniDocument doc = IniDocument::fromLines(settingsLines);
    doc.writeString(kSection, QStringLiteral("Тип"), QString::number(bandCode));
    doc.writeString(kSection, QStringLiteral("ТипВУ"), QString::number(moduleType));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ChannelRow& row = table.rows[r];
        // The section comes from the row's position, not from its Number cell: a first row
        // numbered "7" is still written to section [1], with 7 under "Номер".
        const QString section = QString::number(r + 1);
        for (const ChannelKey& k : kChannelKeys) {
            const QString value = k.kind == KeyKind::Box
                                      ? (boxOf(row, k.column) ? QStringLiteral("да") : QStringLiteral("нет"))
                                      : row[k.column];
            doc.writeString(section, QString::fromUtf8(k.key), value);
        }
    }
    return doc;
}

Result<> savePlanFile(const QString& path, const ChannelTable& table, const QStringList& settingsLines,
                      std::uint8_t bandCode, std::uint8_t moduleType) {
    return saveIniFile(path, planDocument(table, settingsLines, bandCode, moduleType));
}

Result<ChannelPlan> planFromDocument(const IniDocument& doc) {
    int count = 0;
    // Channels must be numbered without a gap. Counting ends at the first missing number, so
    // sections 1, 2 and 4 load as two channels.
    while (doc.sectionExists(SectionName(count + 1).view())) {
        ++count;
        // Checked inside the loop, so the walk ends at the first section over the limit and no row
        // is built for a refused document.
        if (count > kMaxChannels)
            return Failure{QStringLiteral("В файле больше %1 каналов: радиостанция вмещает не больше %1. "
                                          "Файл не прочитан.")
                               .arg(kMaxChannels)};
    }

    ChannelPlan plan;
    static const std::vector<IniDocument::Key> kGeneralKeys = [] {
        std::vector<IniDocument::Key> k;
        for (const QString& key : layoutKeys()) k.emplace_back(key);
        return k;
    }();
    const int general = doc.sectionIndex(kSection);
    // These views point into doc or into the static default list, and both outlive the call to
    // settingsLayout.
    std::array<QStringView, kLayoutKeyCount> values{};
    for (std::size_t i = 0; i < kGeneralKeys.size(); ++i)
        values[i] = doc.valueView(general, kGeneralKeys[i], i)
                        .value_or(QStringView(generalDefaults()[static_cast<int>(i)]));
    plan.settingsLines = settingsLayout(values);
    // A missing key reads as 0, and the mask keeps the low byte of a larger number: 257 becomes 1.
    plan.bandCode = static_cast<std::uint8_t>(doc.readInteger(kSection, QStringLiteral("Тип"), 0) & 0xFF);
    plan.moduleType = static_cast<std::uint8_t>(doc.readInteger(kSection, QStringLiteral("ТипВУ"), 0) & 0xFF);

    plan.table.headers = planFileHeaders();
    plan.table.rows.reserve(count);
    // Most cells hold a common text ("Нет", "1", "Норм"), or the column's
    // text of the row above, or (Tx) the row's receive frequency: such a cell
    // shares that string instead of a copy of its own.
    std::array<QString, kColumnCount> above;
    // Returns a reference into above, which the next call for the same column may overwrite; the
    // caller copies it into the row at once.
    auto text = [&above](ChannelRow& row, Column c, QStringView value) -> const QString& {
        QString& last = above[static_cast<std::size_t>(col(c))];
        if (last == value) return last;
        // Works because Rx stands before Tx in kChannelKeys, so the receive cell is already
        // filled. In another order the values would still be right, but the sharing would be lost.
        if (c == Column::Tx && row[Column::Rx] == value) return last = row[Column::Rx];
        if (c != Column::Rx && c != Column::Tx)  // frequencies are never common
            if (const QString* common = commonCellText(value)) return last = *common;
        return last = value.toString();
    };
    struct KeyText {
        IniDocument::Key key;
        QString def;
    };
    // Runs parallel to kChannelKeys: index i means the same key in both, and in found below.
    static const std::vector<KeyText> kKeyTexts = [] {
        std::vector<KeyText> k;
        for (const ChannelKey& c : kChannelKeys)
            k.push_back({IniDocument::Key(QString::fromUtf8(c.key)), QString::fromUtf8(c.def)});
        return k;
    }();
    const QString no = QStringLiteral("нет");
    for (int r = 1; r <= count; ++r) {
        // One walk over the section's entries; the first of equal keys wins.
        std::array<std::optional<QStringView>, std::size(kChannelKeys)> found;
        std::size_t expected = 0;
        doc.forEachEntry(doc.sectionIndex(SectionName(r).view()), [&](const IniDocument::EntryView& entry) {
            for (std::size_t n = 0; n < found.size(); ++n) {
                // The search starts at the key after the last match and wraps round. After Rx
                // (index 1) it tries Tx first; after the last key, 17, expected is 18 and the
                // remainder brings it back to 0. An unknown key matches nothing, is ignored and
                // leaves expected alone.
                const std::size_t i = (expected + n) % found.size();  // keys mostly stand in order
                if (!kKeyTexts[i].key.matches(entry)) continue;
                if (!found[i]) found[i] = entry.value;
                expected = i + 1;
                return;
            }
        });
        ChannelRow row;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const ChannelKey& k = kChannelKeys[i];
            // Only a missing key takes the default; a key present with an empty value stays empty.
            const QStringView value = found[i].value_or(QStringView(kKeyTexts[i].def));
            // Only the exact text "нет" clears a box. Other texts, the empty one included, set it.
            if (k.kind == KeyKind::Box)
                boxOf(row, k.column) = value != no;
            else
                row[k.column] = text(row, k.column, value);
        }
        plan.table.rows.push_back(std::move(row));
    }
    return plan;
}

Result<ChannelPlan> loadPlanFile(const QString& path) {
    const auto doc = loadIniFile(path);
    if (!doc) return Failure{doc.error()};
    // The program never writes a name twice; in a hand-edited file the second
    // one would be silently ignored (the first wins), so it is refused.
    if (const auto repeat = doc->firstRepeat()) {
        // An empty key means that the section heading itself is repeated, so the message names no
        // key.
        if (repeat->key.isEmpty())
            return Failure{
                // The arg() with several strings fills all places in one pass, so a "%2" inside
                // the path stays as it is.
                QStringLiteral("Файл \"%1\" не прочитан: раздел [%2] записан второй раз в строке %3.")
                    .arg(path, repeat->section, QString::number(repeat->line))};
        return Failure{
            QStringLiteral("Файл \"%1\" не прочитан: ключ %2 раздела [%3] записан второй раз в строке %4.")
                .arg(path, repeat->key, repeat->section, QString::number(repeat->line))};
    }
    return planFromDocument(*doc);
}
