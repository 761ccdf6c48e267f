/*
 * Keeps three columns of check boxes laid over the channel grid, one box for each grid row, and
 * ties every box to a flag of its row in state_.table. boxColumns_ holds, per column, the boxes
 * and the tick a new one starts with; the suffixed methods just pick the entry. The grid must have
 * its rows before boxes are added, because the grid's row count decides how many are made. Boxes
 * are plain child widgets, not cell contents, so they have to be placed again whenever the cells
 * move.
 */
#include "programmer/windows/main_window.h"
#include "programmer/windows/main_window_style.h"

#include <QCheckBox>
#include <QTableWidget>

namespace {

// Returns a reference, so the caller can write the flag in place. A column other than Scan and
// IdTone falls through to active.
bool& flagOf(ChannelRow& row, Column column) {
    if (column == Column::Scan) return row.scan;
    if (column == Column::IdTone) return row.idTone;
    return row.active;
}

}  // namespace

void TFormMain::AddCheckBoxes() {
    addCheckBoxes(boxColumns_[0]);
}
void TFormMain::AddCheckBoxes_1() {
    addCheckBoxes(boxColumns_[1]);
}
void TFormMain::AddCheckBoxes_2() {
    addCheckBoxes(boxColumns_[2]);
}
void TFormMain::clean_previus_buffer() {
    cleanBoxes(boxColumns_[0]);
}
void TFormMain::clean_previus_buffer_1() {
    cleanBoxes(boxColumns_[1]);
}
void TFormMain::clean_previus_buffer_2() {
    cleanBoxes(boxColumns_[2]);
}
void TFormMain::set_checkbox_alignment() {
    alignBoxes(boxColumns_[0]);
}
void TFormMain::set_checkbox_alignment_1() {
    alignBoxes(boxColumns_[1]);
}
void TFormMain::set_checkbox_alignment_2() {
    alignBoxes(boxColumns_[2]);
}

void TFormMain::addCheckBoxes(BoxColumn& family) {
    // Old boxes go first, so a repeated call replaces the column instead of stacking a second set
    // on it.
    cleanBoxes(family);
    const int rows = StringGrid1->rowCount();
    const Column column = family.column;
    for (int row = 1; row <= rows; ++row) {
        // On the grid's viewport the boxes scroll with their cells and are cut
        // off where the rows leave the view.
        auto* box = new QCheckBox(StringGrid1->viewport());
        box->setObjectName(QStringLiteral("CheckBox%1_%2").arg(col(column)).arg(row));
        box->setBackgroundRole(QPalette::Window);  // not the grid's, which it would inherit
        box->setAutoFillBackground(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, kSelectedRowColour);
        box->setPalette(palette);
        // Ticked before the signal is connected, so the starting value is not recorded as a change
        // of the plan.
        box->setChecked(family.newBoxTicked);
        connect(box, &QCheckBox::toggled, this, [this, row, column](bool ticked) {
            // The row number was fixed when the box was made; if the table has since become
            // shorter, the flag is not written.
            if (row <= static_cast<int>(state_.table.rows.size()))
                flagOf(state_.table.rows[static_cast<std::size_t>(row - 1)], column) = ticked;
            planChanged();
            recordPlanChange(QStringLiteral("флажок"));
        });
        family.boxes.emplace_back(box);
    }
    alignBoxes(family);
}

void TFormMain::cleanBoxes(BoxColumn& family) {
    for (QPointer<QCheckBox>& box : family.boxes) {
        // The QPointer is null if the box was already destroyed elsewhere, for instance along with
        // the viewport.
        if (!box) continue;
        box->hide();
        delete box.data();
    }
    family.boxes.clear();
}

void TFormMain::alignBoxes(BoxColumn& family) {
    for (std::size_t i = 0; i < family.boxes.size(); ++i) {
        QCheckBox* box = family.boxes[i];
        if (!box) continue;
        const QRect cell =
            StringGrid1->visualRect(StringGrid1->model()->index(static_cast<int>(i), col(family.column)));
        // Two pixels in from the cell's corner: a cell at left 40 and top 20 puts the box at 42,
        // 22.
        box->setGeometry(cell.left() + 2, cell.top() + 2, cell.width(), cell.height());
        box->show();
    }
}

void TFormMain::alignAllBoxes() {
    set_checkbox_alignment();
    set_checkbox_alignment_1();
    set_checkbox_alignment_2();
}

bool TFormMain::boxesMissing() const {
    // A count too high is as wrong as one too low: 10 rows with 10, 10 and 8 boxes give true.
    const auto rows = state_.table.rows.size();
    for (const BoxColumn& family : boxColumns_)
        if (family.boxes.size() != rows) return true;
    return false;
}

QCheckBox* TFormMain::checkBoxAt(Column column, int row) const {
    for (const BoxColumn& family : boxColumns_)
        if (family.column == column && row >= 1 && row <= static_cast<int>(family.boxes.size()))
            return family.boxes[static_cast<std::size_t>(row - 1)];
    return nullptr;
}

void TFormMain::writeRowToGrid(int row) {
    if (row < 1 || row > static_cast<int>(state_.table.rows.size())) return;
    const ChannelRow& channel = state_.table.rows[static_cast<std::size_t>(row - 1)];
    fillingGrid_ = true;
    for (int c = 0; c < kColumnCount; ++c) setCellText(row, c, channel.cells[static_cast<std::size_t>(c)]);
    fillingGrid_ = false;
    // The ticks are set with fillingGrid_ already off, so a box whose state really changes runs
    // its toggled handler as a click would.
    const std::pair<Column, bool> flags[] = {
        {Column::Scan, channel.scan}, {Column::IdTone, channel.idTone}, {Column::Active, channel.active}};
    for (const auto& [column, ticked] : flags)
        if (QCheckBox* box = checkBoxAt(column, row)) box->setChecked(ticked);
}
