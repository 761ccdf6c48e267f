#pragma once
// StringGrid1: the audio-level grid. Row 0 and column 0 are fixed (headers and
// sub-band labels); cells are addressed (column, row). A cell's text follows
// every keystroke of its editor, so what the user typed is always in the cell.

#include <QPoint>
#include <QTableWidget>

namespace tuner {

class StringGrid : public QTableWidget {
public:
    StringGrid(int columns, int rows, QWidget* parent = nullptr);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    // The cell drawn selected besides the current one; (0,0) for none.
    void setHighlightedCell(QPoint cell);
    QPoint highlightedCell() const { return highlighted_; }
    // No current cell, nothing selected.
    void clearCellSelection();

private:
    QPoint highlighted_{0, 0};
};

}  // namespace tuner
