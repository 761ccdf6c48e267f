#include "programmer/editor/repeater.h"

#include "common/number_text.h"
#include "programmer/plan/programmer_state.h"

namespace {

struct ModeColumns {
    Column markerColumn;    // the column that gets the marker
    Column restoreColumn;   // the column whose marker gives way to its frequency
    QString marker;
    QString restoreMarker;
};

// Which column of the row each mode touches, and which memory holds what.
ModeColumns columnsOf(RepeaterMode mode) {
    const QString rx = QString::fromUtf8(kRepeaterRxMarker);
    const QString tx = QString::fromUtf8(kRepeaterTxMarker);
    if (mode == RepeaterMode::Receive) return {Column::Tx, Column::Rx, tx, rx};
    return {Column::Rx, Column::Tx, rx, tx};
}

std::map<int, QString>& memoryOf(RepeaterMemory& memory, Column column) {
    return column == Column::Rx ? memory.rx() : memory.tx();
}

}  // namespace

RepeaterOutcome RunRepeaterSetup(ProgrammerState& state, RepeaterMemory& memory,
                                 const QString& channelText, RepeaterMode mode) {
    state.DataChecked = false;
    if (channelText.isEmpty()) return {QStringLiteral("Вы не указали номер канала !!!"), 0};
    const auto number = parseInteger(channelText);
    if (!number) return {invalidIntegerMessage(channelText), 0};

    int position = 0;
    for (int i = 1; i <= state.image.ChannelCount && i <= kMaxChannels; ++i) {
        if (state.image.Channels[i - 1][record::ChannelNumber] == *number) {
            position = i;
            break;
        }
    }
    if (position == 0) return {QStringLiteral("Такого номера канала нет в таблице !!!"), 0};
    if (position > static_cast<int>(state.table.rows.size())) return {};  // a smaller table since the check

    ChannelRow& row = state.table.rows[position - 1];
    const ModeColumns d = columnsOf(mode);

    // The other mode's marker gives way to the frequency kept for this row.
    if (row[d.restoreColumn] == d.restoreMarker) {
        auto& kept = memoryOf(memory, d.restoreColumn);
        const auto it = kept.find(position);
        row[d.restoreColumn] = it == kept.end() ? QString() : it->second;
        if (it != kept.end()) kept.erase(it);
    }
    // A marker is never kept as a frequency: a second "Запись" in the same
    // mode keeps the frequency of the first.
    if (row[d.markerColumn] != d.marker) memoryOf(memory, d.markerColumn)[position] = row[d.markerColumn];
    row[d.markerColumn] = d.marker;
    row.scan = false;
    return {QString(), position};
}
