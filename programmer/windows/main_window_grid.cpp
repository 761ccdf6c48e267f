/*
 * Builds the channel grid, paints its cells and carries edits into state_.table. Typed text goes
 * from the cell editor through the delegate into the item, and itemChanged then stores it, marks
 * the plan changed and records a step. While fillingGrid_ is set that handler does nothing, so
 * code that fills cells from the state must set it first. The widget counts rows from 0, but the
 * form's methods and selectedRow_ count from 1, so the step of one is made wherever the two meet.
 */
#include "programmer/windows/main_window.h"
#include "programmer/windows/main_window_style.h"

#include "programmer/editor/picker_rules.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// In column order. They add up to 749 pixels, which fits the grid's 787; the grid has no
// horizontal scroll bar, so wider columns could run out of reach. If kColumnCount grows, a width
// not given here is zero.
constexpr std::array<int, kColumnCount> kColumnWidths = {40, 55, 55, 48, 47, 47, 46, 44, 42,
                                                         33, 38, 35, 33, 34, 39, 40, 41, 32};
constexpr int kRowHeight = 20;
constexpr auto kTypingTriggers =
    QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Paints the data cells in the colours of the channel table (the selected
// row stands out, the current cell has purple text while the grid has the
// focus), text at the top left without margin; and passes Enter in a cell
// editor on to the grid's Enter shortcut once the text is in the cell.
class GridCellDelegate : public QStyledItemDelegate {
public:
    GridCellDelegate(TFormMain* form, QTableWidget* grid)
        : QStyledItemDelegate(grid), form_(form), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Remembered for commitOpenEditor. The method is const, hence the mutable member, and the
        // QPointer turns null when the view deletes the editor.
        editor_ = editor;
        return editor;
    }

    // Puts the text being typed into its cell; the editor stays open.
    void commitOpenEditor() {
        // With no editor open this does nothing. No closeEditor is sent, so typing can go on.
        if (editor_) emit commitData(editor_);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool current = index == grid_->currentIndex() && grid_->hasFocus();
        const bool inSelectedRow = index.row() + 1 == form_->selectedRow();
        // A block of more than one cell shows as a selection, for the clipboard.
        const QItemSelection selection = grid_->selectionModel()->selection();
        // One range of one cell is just the current cell. A range 1 wide and 3 high is a block,
        // and so are two separate ranges.
        const bool block = selection.size() > 1 ||
                           (selection.size() == 1 && (selection[0].width() > 1 || selection[0].height() > 1));
        const bool inBlock = block && (option.state & QStyle::State_Selected);
        painter->save();
        // The block colour wins over the row colour, and the row colour over the plain one. The
        // current cell gets the row colour even if selectedRow() names another row.
        painter->fillRect(option.rect, inBlock                    ? option.palette.color(QPalette::Highlight)
                                       : current || inSelectedRow ? kSelectedRowColour
                                                                  : kGridColour);
        painter->setPen(inBlock   ? option.palette.color(QPalette::HighlightedText)
                        : current ? kPurple
                                  : kNavy);
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (auto* editor = qobject_cast<QWidget*>(object); editor && isEnter(key)) {
                // The order matters: the text must be in the cell before StringGrid1KeyDown copies
                // it to the neighbour. Returning true keeps the base class from handling the same
                // Enter again.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                form_->StringGrid1KeyDown(key);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TFormMain* form_;
    QTableWidget* grid_;
    mutable QPointer<QWidget> editor_;
};

}  // namespace

void TFormMain::buildGrid() {
    StringGrid1 = new QTableWidget(0, kColumnCount, Panel1);
    placeComponent(StringGrid1, "StringGrid1", {5, 155, 787, 235});
    // The delegate is a child of the grid and goes with it. commitCellEditor casts the grid's
    // delegate to this type, so another kind must not be set.
    StringGrid1->setItemDelegate(new GridCellDelegate(this, StringGrid1));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = StringGrid1->horizontalHeader();
    // The style's own minimum could be larger than the narrow columns and would widen them.
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(40);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setFixedHeight(kRowHeight);
    // The header texts keep their leading blanks, so they sit on the left.
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    for (int c = 0; c < kColumnCount; ++c)
        StringGrid1->setColumnWidth(c, kColumnWidths[static_cast<std::size_t>(c)]);
    StringGrid1->setShowGrid(true);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Editing starts switched off; StringGrid1SelectCell turns it on for the columns that take
    // typing.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    QPalette palette = StringGrid1->palette();
    palette.setColor(QPalette::Base, kGridColour);
    palette.setColor(QPalette::Text, kNavy);
    palette.setColor(QPalette::ButtonText, kNavy);
    StringGrid1->setPalette(palette);
    // On the grid itself the filter sees keys; mouse presses go to the viewport, which gets the
    // filter separately below.
    StringGrid1->installEventFilter(this);
    StringGrid1->hide();

    // The widget gives row then column, the form takes column then row. Negative numbers mean that
    // no cell is current, as when the table is emptied.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (!fillingGrid_ && row >= 0 && column >= 0) StringGrid1SelectCell(column, row + 1);
    });
    // A click on the cell that was current already opens its picker again.
    StringGrid1->viewport()->installEventFilter(this);
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const QModelIndex clicked = StringGrid1->model()->index(row, column);
        // A click that moved to another cell was already handled by currentCellChanged. If the
        // cell was current before the press, that signal does not come, so the picker is opened
        // here, unless one is open already.
        if (clicked == currentBeforePress_ && pickerNumberOfColumn(column) != 0 && openPicker_ == 0)
            StringGrid1SelectCell(column, row + 1);
    });
    // Boxes and picker are placed from cell positions, so a scroll has to move them to where the
    // cells now are.
    connect(StringGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        alignAllBoxes();
        keepPickerOverItsCell();
    });
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (fillingGrid_) return;
        const auto row = static_cast<std::size_t>(item->row());
        // A grid row beyond the table has nowhere to store its text, but the change is still
        // marked and recorded.
        if (row < state_.table.rows.size())
            state_.table.rows[row].cells[static_cast<std::size_t>(item->column())] = item->text();
        planChanged();
        recordPlanChange(QStringLiteral("ячейка"));
    });
}

void TFormMain::commitCellEditor() {
    static_cast<GridCellDelegate*>(StringGrid1->itemDelegate())->commitOpenEditor();
}

QString TFormMain::cellText(int row, int column) const {
    const QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

// Outside fillingGrid_ a text set here goes through the itemChanged handler like typed text, into
// the state and the undo record. The grid takes ownership of a new item.
void TFormMain::setCellText(int row, int column, const QString& text) {
    if (QTableWidgetItem* item = StringGrid1->item(row - 1, column))
        item->setText(text);
    else
        StringGrid1->setItem(row - 1, column, new QTableWidgetItem(text));
}

void TFormMain::StringGrid1SelectCell(int column, int row) {
    selectedRow_ = row;
    selectedColumn_ = column;
    // Columns up to Tx can be typed into; in the later ones a key or double click opens no editor.
    const bool typing = row >= 1 && column <= col(Column::Tx);
    StringGrid1->setEditTriggers(typing ? QAbstractItemView::EditTriggers(kTypingTriggers)
                                        : QAbstractItemView::NoEditTriggers);
    if (row >= 1) openPickerOver(column, row);
    // The selected row is coloured across its whole width, so the old and new rows need
    // repainting, not just the two cells.
    StringGrid1->viewport()->update();
    alignAllBoxes();
}

// Enter makes the two frequencies equal, starting from the cell it was pressed in: with 145500 in
// Rx, Tx becomes 145500, and from Tx it goes the other way. In other columns it changes nothing.
void TFormMain::StringGrid1KeyDown(int key) {
    if (!isEnter(key)) return;
    if (selectedRow_ < 1 || selectedRow_ > StringGrid1->rowCount()) return;
    if (selectedColumn_ == col(Column::Rx))
        setCellText(selectedRow_, col(Column::Tx), cellText(selectedRow_, col(Column::Rx)));
    else if (selectedColumn_ == col(Column::Tx))
        setCellText(selectedRow_, col(Column::Rx), cellText(selectedRow_, col(Column::Tx)));
}

bool TFormMain::gridKeyPress(QKeyEvent* event) {
    // Enter in a cell being edited goes to the editor, and reaches the
    // shortcut through the delegate.
    StringGrid1KeyDown(event->key());
    // False lets the grid handle the key as well.
    return false;
}
