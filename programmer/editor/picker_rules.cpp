/*
 * Links table columns to pickers, supplies the fixed lists and works out which item a cell's text
 * preselects. The numeric pickers do not search their list: the item's index is computed from the
 * number in the cell. The order in fixedPickerItems and the offsets in preselectItem therefore
 * have to change together.
 */
#include "programmer/editor/picker_rules.h"

#include "common/number_text.h"

#include <array>

namespace {

// Indexed by column; an entry is the Picker value or 0. Columns 15 and 16 hold 8 and 7, so the
// order is not rising there.
constexpr std::array<int, 18> kPickerOfColumn = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 0, 6, 0, 8, 7, 0};

QStringList numbers(int from, int to) {
    QStringList list;
    for (int n = from; n <= to; ++n) list << QString::number(n);
    return list;
}

// An index outside the list still gives Select, but with -1, so no item is chosen; Keep is a
// different answer.
Preselection selectIfListed(const QStringList& items, int index) {
    return {Preselection::Kind::Select, index >= 0 && index < items.size() ? index : -1, {}};
}

// Picker 3, 4, 5 and 7: the text is an item number, shifted by `offset`.
Preselection byNumber(const QStringList& items, const QString& text, int offset) {
    // Text that is no integer becomes a ConversionError with its message instead of a selection.
    const auto n = parseInteger(text);
    if (!n) return {Preselection::Kind::ConversionError, -1, invalidIntegerMessage(text)};
    return selectIfListed(items, *n + offset);
}

}  // namespace

int pickerNumberOfColumn(int column) {
    return column >= 0 && column < static_cast<int>(kPickerOfColumn.size()) ? kPickerOfColumn[column] : 0;
}

QStringList fixedPickerItems(Picker picker) {
    const QString none = QStringLiteral("Нет");
    switch (picker) {
    case Picker::ToneNumber: return QStringList{none} + numbers(1, 10);
    case Picker::Squelch: return numbers(1, 6);
    case Picker::Power: return numbers(1, 4);
    case Picker::Spacing: return {QStringLiteral("12,5"), QStringLiteral("25")};
    case Picker::Time: return QStringList{none} + numbers(1, 15);
    case Picker::TxOff: return {QStringLiteral("Норм"), QStringLiteral("RSSI"), QStringLiteral("OFF")};
    case Picker::Ctcss:
    case Picker::Dcs: break;
    }
    return {};
}

Preselection preselectItem(Picker picker, const QStringList& items, const QString& cellText) {
    switch (picker) {
    case Picker::Ctcss:
    case Picker::Dcs: {
        // The CTCSS list holds some tones twice: the later item wins.
        const int last = items.lastIndexOf(cellText);
        // A text missing from the list gives the default result, Keep.
        if (last < 0) return {};
        return {Preselection::Kind::Select, last, {}};
    }
    case Picker::ToneNumber:
    case Picker::Time:
        if (cellText == QStringLiteral("Нет")) return selectIfListed(items, 0);
        // "Нет" takes index 0, so number n already sits at index n and needs no offset.
        return byNumber(items, cellText, 0);
    case Picker::Squelch:
    // These lists start at 1: "3" selects index 2, and squelch "7" gives 6, past the six items,
    // hence -1.
    case Picker::Power: return byNumber(items, cellText, -1);
    // Every text other than "25" selects the first item, "12,5".
    case Picker::Spacing: return selectIfListed(items, cellText == QStringLiteral("25") ? 1 : 0);
    case Picker::TxOff: {
        const int i = items.indexOf(cellText);
        if (i < 0) return {};
        return {Preselection::Kind::Select, i, {}};
    }
    }
    return {};
}
