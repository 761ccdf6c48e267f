// Channel rows and blocks of cells: insert, delete, move, renumber, and the
// clipboard with a spreadsheet. Each is one undo step.

#include "programmer/windows/main_window.h"

#include "common/user_dialogs.h"
#include "programmer/editor/undo_table_edits.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTableWidget>

// Gives the block the row and cell commands work on, in zero-based grid rows and columns. With
// several ranges selected, the first one counts.
CellBlock TFormMain::selectedBlock() const {
    const QList<QTableWidgetSelectionRange> ranges = StringGrid1->selectedRanges();
    if (!ranges.isEmpty()) {
        const QTableWidgetSelectionRange& r = ranges.first();
        return {r.topRow(), r.leftColumn(), r.rowCount(), r.columnCount()};
    }
    // selectedRow_ is one-based with 0 for none, hence the - 1. With no current cell and
    // selectedRow_ at 0 this gives -1, which the max below turns into row 0.
    const int row = StringGrid1->currentRow() >= 0 ? StringGrid1->currentRow() : selectedRow_ - 1;
    return {std::max(row, 0), std::max(StringGrid1->currentColumn(), 0), 1, 1};
}

QString TFormMain::newRowFrequency() const {
    // New rows start where "Ok" starts a table.
    return Edit2->text().isEmpty() ? QString::number(state_.profile.lowerLimit) : Edit2->text();
}

// Guards the commands below: there must be rows, and the grid must not be hidden. isVisibleTo
// ignores whether the main window itself is on the screen.
bool TFormMain::tableShown() const {
    return !state_.table.rows.empty() && StringGrid1->isVisibleTo(this);
}

// Common end of the editing commands: stores the edited table, redraws it, records one undo step
// and selects the given block. The table must have at least one row, since the clamps below use
// rows - 1 as their upper bound.
void TFormMain::showEditedTable(ChannelTable table, const QString& what, const CellBlock& select) {
    state_.table = std::move(table);
    planChanged();
    showTableFromState();
    Edit1->setText(QString::number(state_.table.rows.size()));
    // After showTableFromState has returned, because recording is switched off while that method
    // runs.
    recordPlanChange(what);
    const int rows = static_cast<int>(state_.table.rows.size());
    // The block may reach past the new end. After deleting rows 6 and 7 of 8, select.top is 6 but
    // 6 rows remain, so top and bottom both become 5.
    const int top = std::clamp(select.top, 0, rows - 1);
    const int bottom = std::clamp(select.top + select.rows - 1, top, rows - 1);
    const int left = std::clamp(select.left, 0, kColumnCount - 1);
    const int right = std::clamp(select.left + select.columns - 1, left, kColumnCount - 1);
    // setCurrentCell changes the selection itself, so it comes first; clearSelection then leaves
    // the current cell in place, and the whole block is selected last.
    StringGrid1->setCurrentCell(top, left);
    StringGrid1->clearSelection();
    StringGrid1->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

void TFormMain::insertRowClick(bool below) {
    if (!tableShown()) return;
    // Cells edited in the grid must reach the state before the table is copied, or showing the
    // edited copy would lose them.
    takeViewIntoState();
    const CellBlock at = selectedBlock();
    // The edit is made on a copy, so a refused insertion leaves the plan as it was.
    ChannelTable table = state_.table;
    // For a block with top 2 and 3 rows, the new row gets index 5 below it or index 2 above it.
    const int row = below ? at.top + at.rows : at.top;
    if (!insertChannelRow(table, row, newRowFrequency())) {
        dialogs_.showMessage(QStringLiteral("В плане не может быть больше %1 каналов.").arg(kMostChannels));
        return;
    }
    showEditedTable(std::move(table), QStringLiteral("новый канал"), {row, at.left, 1, 1});
}

void TFormMain::deleteRowsClick() {
    if (!tableShown()) return;
    takeViewIntoState();
    const CellBlock at = selectedBlock();
    ChannelTable table = state_.table;
    if (!deleteChannelRows(table, at.top, at.rows)) {
        dialogs_.showMessage(QStringLiteral("В плане должен остаться хотя бы один канал."));
        return;
    }
    // The selection goes to the row that moved up into the place of the deleted ones, or to the
    // last row if the end was deleted.
    showEditedTable(std::move(table), QStringLiteral("удаление каналов"), {at.top, at.left, 1, 1});
}

void TFormMain::moveRowsClick(int by) {
    if (!tableShown()) return;
    takeViewIntoState();
    CellBlock at = selectedBlock();
    ChannelTable table = state_.table;
    // A move that cannot be made ends silently, with no redraw and no undo step.
    if (!moveChannelRows(table, at.top, at.rows, by)) return;
    // The selection follows the moved rows: a block at top 3 moved by -1 is selected at top 2.
    at.top += by;
    showEditedTable(std::move(table), QStringLiteral("перемещение каналов"), at);
}

void TFormMain::renumberClick() {
    if (!tableShown()) return;
    takeViewIntoState();
    ChannelTable table = state_.table;
    renumberChannels(table);
    // The selection is read as an argument, before showEditedTable rebuilds the grid, so the same
    // cells stay selected.
    showEditedTable(std::move(table), QStringLiteral("нумерация каналов"), selectedBlock());
}

void TFormMain::copyCellsClick() {
    if (!tableShown()) return;
    takeViewIntoState();
    QApplication::clipboard()->setText(copyCells(state_.table, selectedBlock()));
}

void TFormMain::cutCellsClick() {
    if (!tableShown()) return;
    // Also takes the view into the state, so the table copied below is current. The clipboard must
    // be filled before the cells are cleared.
    copyCellsClick();
    const CellBlock block = selectedBlock();
    ChannelTable table = state_.table;
    clearCells(table, block, newRowFrequency());
    showEditedTable(std::move(table), QStringLiteral("вырезание"), block);
}

void TFormMain::pasteCellsClick() {
    if (!tableShown()) return;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    takeViewIntoState();
    const CellBlock at = selectedBlock();
    ChannelTable table = state_.table;
    // The block returned by pasteCells, not the old selection, is selected afterwards.
    const CellBlock covered = pasteCells(table, at.top, at.left, text, newRowFrequency());
    showEditedTable(std::move(table), QStringLiteral("вставка"), covered);
}

void TFormMain::fillDownClick() {
    if (!tableShown()) return;
    takeViewIntoState();
    const CellBlock block = selectedBlock();
    ChannelTable table = state_.table;
    fillCellsDown(table, block);
    showEditedTable(std::move(table), QStringLiteral("заполнение вниз"), block);
}
