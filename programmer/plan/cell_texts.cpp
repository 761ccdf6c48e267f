/*
 * Keeps one lasting copy of each frequent cell text and finds it by content. The table is built on
 * the first call of commonCellText and only read after that; a hit gives a pointer to a QString
 * that lives as long as the table.
 */
#include "programmer/plan/cell_texts.h"

#include "programmer/station/code_tables.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

class CommonTexts {
public:
    CommonTexts() {
        std::vector<QString> texts = {QStringLiteral("Нет"),  QStringLiteral("Норм"), QStringLiteral("RSSI"),
                                      QStringLiteral("OFF"),  QStringLiteral("12,5"), QStringLiteral("да"),
                                      QStringLiteral("нет")};
        for (int n = 0; n < 100; ++n) texts.push_back(QString::number(n));
        for (const QString& t : CtcssTable()) texts.push_back(t);
        for (const QString& t : DcsTable()) texts.push_back(t);
        // Room for the full count is taken before the first insert. A reallocation would move the
        // strings, and with short ones the characters themselves, while the map keys and the
        // raw-data QStrings point at them.
        storage_.reserve(texts.size());
        for (const QString& t : texts) {
            const std::u16string_view view(reinterpret_cast<const char16_t*>(t.constData()),
                                           static_cast<std::size_t>(t.size()));
            // A text that turns up again is skipped, so each has one stored copy.
            if (byText_.contains(view)) continue;
            storage_.emplace_back(view);
            const std::u16string& kept = storage_.back();
            // Raw data: copies of it never touch a reference count.
            const QString shared =
                QString::fromRawData(reinterpret_cast<const QChar*>(kept.data()), static_cast<qsizetype>(kept.size()));
            byText_.emplace(std::u16string_view(kept), shared);
        }
    }
    const QString* find(QStringView text) const {
        const auto it = byText_.find(
            std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), static_cast<std::size_t>(text.size())));
        return it == byText_.end() ? nullptr : &it->second;
    }

private:
    std::vector<std::u16string> storage_;  // reserved once: the views stay valid
    std::unordered_map<std::u16string_view, QString> byText_;
};

}  // namespace

const QString* commonCellText(QStringView text) {
    // Built once on first use, even when several threads arrive together.
    static const CommonTexts texts;
    return texts.find(text);
}
