/*
 * Edits the channel table in place, by whole rows or by blocks of cells. All cell access goes
 * through cellOf and setCell, which present the tick boxes as text, so copying, pasting, clearing
 * and filling need no special case for them. Growth goes through insertChannelRow, which keeps the
 * limit of 99 channels. Channel numbers are ordinary cell texts and follow the row order again
 * only after renumberChannels.
 */
#include "programmer/editor/undo_table_edits.h"

#include "programmer/editor/table_builder.h"

#include <QStringList>
#include <algorithm>

namespace {

// One template serves const and mutable rows: the pointer type follows the row, so cellOf gets a
// pointer to const bool and setCell a writable one. Null means the column holds text.
template <class Row>
auto* boxOf(Row& row, int column) {
    decltype(&row.scan) box = nullptr;
    if (column == col(Column::Scan)) box = &row.scan;
    if (column == col(Column::IdTone)) box = &row.idTone;
    if (column == col(Column::Active)) box = &row.active;
    return box;
}

// The column is used as an index unchecked, so callers must keep it from 0 to kColumnCount - 1.
QString cellOf(const ChannelRow& row, int column) {
    if (const bool* box = boxOf(row, column)) return *box ? QStringLiteral("+") : QStringLiteral("-");
    return row.cells[static_cast<std::size_t>(column)];
}

void setCell(ChannelRow& row, int column, const QString& text) {
    if (bool* box = boxOf(row, column)) {
        // A box takes "+" and "-" (and what a spreadsheet writes for a tick); other texts leave it.
        const QString t = text.trimmed();
        if (t == QLatin1String("+") || t == QLatin1String("1") ||
            t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            *box = true;
        else if (t == QLatin1String("-") || t == QLatin1String("0") ||
                 t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            *box = false;
        // A box column ends here even when the text was not understood, so the text does not land
        // in the cells array.
        return;
    }
    row.cells[static_cast<std::size_t>(column)] = text;
}

// Rows of tab-separated cells; the line end after the last row is no row.
std::vector<QStringList> blockLines(const QString& text) {
    // Splitting at LF and then dropping a trailing CR accepts both line ends. "a\tb\r\n" gives one
    // row of two cells. An empty line between others stays, as a row with one empty cell.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    std::vector<QStringList> block;
    for (const QString& line : lines) block.push_back(line.split(QLatin1Char('\t')));
    return block;
}

}  // namespace

// Names the same three columns as boxOf; a new box column has to be added to both.
bool isBoxColumn(int column) {
    return column == col(Column::Scan) || column == col(Column::IdTone) || column == col(Column::Active);
}

bool insertChannelRow(ChannelTable& table, int at, const QString& frequency) {
    if (static_cast<int>(table.rows.size()) >= kMostChannels) return false;
    // An index outside the table is pulled to its nearest end, so the iterator below stays valid.
    at = std::clamp(at, 0, static_cast<int>(table.rows.size()));
    // The new row is numbered by its position, which can repeat the number of the row it pushes
    // down.
    table.rows.insert(table.rows.begin() + at, defaultChannelRow(at + 1, frequency));
    return true;
}

bool deleteChannelRows(ChannelTable& table, int first, int count) {
    const int size = static_cast<int>(table.rows.size());
    first = std::clamp(first, 0, size);
    // The range is cut to the rows that exist: in a table of 5, first 3 and count 9 leaves a count
    // of 2.
    count = std::clamp(count, 0, size - first);
    if (count == 0 || count >= size) return false;
    table.rows.erase(table.rows.begin() + first, table.rows.begin() + first + count);
    return true;
}

bool moveChannelRows(ChannelTable& table, int first, int count, int by) {
    const int size = static_cast<int>(table.rows.size());
    if (count < 1 || first < 0 || first + count > size) return false;
    // A block already touching the edge in the direction of travel has no neighbour to change
    // places with.
    if (by < 0 ? first == 0 : first + count == size) return false;
    // The move is a rotation that carries the one neighbouring row across the block. With rows A B
    // C D and the block B C, up gives B C A D and down gives A D B C. Only the sign of by matters.
    auto begin = table.rows.begin() + first;
    if (by < 0)
        std::rotate(begin - 1, begin, begin + count);
    else
        std::rotate(begin, begin + count, begin + count + 1);
    return true;
}

void renumberChannels(ChannelTable& table) {
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        table.rows[i][Column::Number] = QString::number(i + 1);
}

QString copyCells(const ChannelTable& table, const CellBlock& block) {
    QString text;
    // A block reaching past the last row or column is cut to the table.
    for (int r = block.top; r < block.top + block.rows && r < static_cast<int>(table.rows.size()); ++r) {
        QStringList cells;
        for (int c = block.left; c < block.left + block.columns && c < kColumnCount; ++c)
            cells << cellOf(table.rows[static_cast<std::size_t>(r)], c);
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

// The row must be no greater than the table's size: the table grows by one row at a time, and the
// row written next has to exist by then.
CellBlock pasteCells(ChannelTable& table, int row, int column, const QString& text,
                     const QString& frequency) {
    const std::vector<QStringList> lines = blockLines(text);
    CellBlock covered{row, column, 0, 0};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int r = row + static_cast<int>(i);
        // A full table ends the paste and keeps what was written. Five lines pasted at row 97 of
        // 99 fill rows 97 and 98, and the returned block has 2 rows.
        if (r >= static_cast<int>(table.rows.size()) &&
            !insertChannelRow(table, static_cast<int>(table.rows.size()), frequency))
            break;
        const QStringList& cells = lines[i];
        int written = 0;
        for (int k = 0; k < cells.size() && column + k < kColumnCount; ++k, ++written)
            setCell(table.rows[static_cast<std::size_t>(r)], column + k, cells[k]);
        covered.rows = static_cast<int>(i) + 1;
        // Lines may differ in length; the block is as wide as the widest, counting cells within
        // the table only.
        covered.columns = std::max(covered.columns, written);
    }
    return covered;
}

void clearCells(ChannelTable& table, const CellBlock& block, const QString& frequency) {
    for (int r = block.top; r < block.top + block.rows && r < static_cast<int>(table.rows.size()); ++r) {
        // The template row is made for this position, so clearing the number column restores r +
        // 1, not an empty text.
        const ChannelRow fresh = defaultChannelRow(r + 1, frequency);
        ChannelRow& row = table.rows[static_cast<std::size_t>(r)];
        for (int c = block.left; c < block.left + block.columns && c < kColumnCount; ++c)
            setCell(row, c, cellOf(fresh, c));
    }
}

void fillCellsDown(ChannelTable& table, const CellBlock& block) {
    // One past the last row to fill, cut to the table.
    const int last = std::min(block.top + block.rows, static_cast<int>(table.rows.size()));
    // Also leaves when the block has no rows, before the top row is read.
    if (block.top < 0 || block.top >= last) return;
    const ChannelRow top = table.rows[static_cast<std::size_t>(block.top)];
    for (int r = block.top + 1; r < last; ++r)
        for (int c = block.left; c < block.left + block.columns && c < kColumnCount; ++c)
            setCell(table.rows[static_cast<std::size_t>(r)], c, cellOf(top, c));
}
