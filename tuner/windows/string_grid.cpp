/*
 * Draws and edits a table whose first row and column are fixed, with its own colours for the
 * selected cell. The constructor fills every position with an item and installs a delegate; at
 * each paint the delegate asks the grid for its current index and highlighted cell, so a new
 * highlight needs only a repaint of the viewport. The editor commits on each edit, which lets
 * cell() return what the user has typed while the editor is still open.
 */
#include "tuner/windows/string_grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace tuner {
namespace {

const QColor kSelectedText(0x00, 0xFF, 0xFF);  // aqua
const QColor kSelectedBack(0x80, 0x00, 0x80);  // purple
const QColor kNormalText(0x00, 0x00, 0x80);    // navy
const QColor kNormalBack(Qt::white);

class LevelCellDelegate : public QStyledItemDelegate {
public:
    explicit LevelCellDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.row() == 0 || index.column() == 0) {
            // Fixed cells are never enabled items; they draw as the grid does.
            const QPalette& palette = grid_->palette();
            painter->fillRect(option.rect, palette.color(QPalette::Active, QPalette::Button));
            painter->setPen(palette.color(QPalette::Active, QPalette::ButtonText));
            painter->drawText(option.rect.adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop,
                              index.data().toString());
            return;
        }
        const bool focused = grid_->hasFocus() && grid_->currentIndex() == index;
        // The highlight keeps a cell coloured after the focus has moved to another control. The
        // point holds the column first: the cell at row 2, column 1 matches QPoint(1, 2).
        const bool selected = focused || QPoint(index.column(), index.row()) == grid_->highlightedCell();
        painter->fillRect(option.rect, selected ? kSelectedBack : kNormalBack);
        painter->setPen(selected ? kSelectedText : kNormalText);
        painter->drawText(option.rect.adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop,
                          index.data().toString());
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // textEdited reports only the user's changes, so text set by code does not cause
            // another commit. The cast is needed because createEditor is const and the commitData
            // signal is not.
            QObject::connect(line, &QLineEdit::textEdited, this,
                             [this, line] { const_cast<LevelCellDelegate*>(this)->commitData(line); });
        }
        return editor;
    }

private:
    StringGrid* grid_;
};

}  // namespace

StringGrid::StringGrid(int columns, int rows, QWidget* parent) : QTableWidget(rows, columns, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setMinimumSectionSize(8);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setItemDelegate(new LevelCellDelegate(this));
    // Every position gets an item because setCell drops the text where there is none. Without
    // flags the fixed cells can be neither selected nor edited.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto* item = new QTableWidgetItem;
            if (row == 0 || column == 0) item->setFlags(Qt::NoItemFlags);
            setItem(row, column, item);
        }
    }
}

QString StringGrid::cell(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int column, int row, const QString& text) {
    if (QTableWidgetItem* it = item(row, column)) it->setText(text);
}

void StringGrid::setHighlightedCell(QPoint cell) {
    highlighted_ = cell;
    viewport()->update();
}

void StringGrid::clearCellSelection() {
    clearSelection();
    // clearSelection leaves the current index in place, and the delegate colours by that index.
    // The highlighted cell is separate and stays until setHighlightedCell changes it.
    setCurrentIndex(QModelIndex());
    viewport()->update();
}

}  // namespace tuner
