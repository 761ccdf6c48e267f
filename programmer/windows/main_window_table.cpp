/*
 * Builds a new channel table from the edit fields and the station profile, and redraws the grid
 * from the state. BitBtn1Click stores a successful result in state_ before calling
 * showTableFromState, which draws what the state holds, and records the undo step last.
 */
#include "programmer/windows/main_window.h"

#include "common/user_dialogs.h"
#include "programmer/editor/table_builder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTableWidget>

void TFormMain::BitBtn1Click() {
    // A new table replaces the plan, shown or hidden by a station type choice.
    if (!state_.table.rows.empty() && !mayReplacePlan()) return;
    // Cleared before the build, so even a failed one requires the data to be checked again.
    state_.DataChecked = false;
    auto result = BuildChannelTable(Edit1->text(), Edit2->text(), Edit3->text(), state_.profile);
    if (result.ok() || result.failure().workAreaShown) {
        Memo1->show();
        StringGrid1->show();
    }
    if (!result.ok()) {
        if (result.failure().errorBeep) dialogs_.errorBeep();
        dialogs_.showMessage(result.error());
        return;
    }
    // Reached on success alone; after a failure the old table and settings stay in the state.
    state_.table = std::move(result->table);
    state_.generalSettings = std::move(result->settings);
    showTableFromState();
    showSettingsFromState();
    recordPlanChange(QStringLiteral("новая таблица"));
}

void TFormMain::showTableFromState() {
    if (openPicker_ != 0) {
        picker(openPicker_)->hide();
        openPicker_ = 0;
    }
    // Holds back recordPlanChange until this method returns, by whatever path, so drawing the plan
    // makes no undo step.
    const QScopedValueRollback showing(showingPlan_, true);
    // Frequencies the repeater kept belong to the rows of the old table.
    repeaterMemory_.clear();
    fillingGrid_ = true;
    const int rows = static_cast<int>(state_.table.rows.size());
    StringGrid1->setRowCount(rows);
    for (int c = 0; c < kColumnCount; ++c)
        StringGrid1->setHorizontalHeaderItem(
            c, new QTableWidgetItem(state_.table.headers[static_cast<std::size_t>(c)]));
    fillingGrid_ = false;
    AddCheckBoxes();
    AddCheckBoxes_1();
    AddCheckBoxes_2();
    for (int row = 1; row <= rows; ++row) writeRowToGrid(row);
    // The remembered row no longer exists in a shorter table; 0 means none.
    if (selectedRow_ > rows) selectedRow_ = 0;
    StringGrid1->viewport()->update();
}
