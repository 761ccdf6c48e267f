#pragma once
// Edits of the channel table that the window records as undo steps: rows
// inserted, deleted and moved, channels renumbered, and blocks of cells
// copied, pasted, cut and filled down as a spreadsheet does (tab between
// cells, CR LF after each row; boxes as "+" and "-").

#include "programmer/plan/channel_table.h"

#include <QString>

inline constexpr int kMostChannels = 99;

// A block of cells by channel row (0 for the first) and column.
struct CellBlock {
    int top = 0;
    int left = 0;
    int rows = 1;
    int columns = 1;
};

bool isBoxColumn(int column);

// A template row at index at (0..size); false when the table is full.
bool insertChannelRow(ChannelTable& table, int at, const QString& frequency);
// False when it would leave no channel.
bool deleteChannelRows(ChannelTable& table, int first, int count);
// By one row up (-1) or down (+1); false at the table's edge.
bool moveChannelRows(ChannelTable& table, int first, int count, int by);
void renumberChannels(ChannelTable& table);

QString copyCells(const ChannelTable& table, const CellBlock& block);
// The pasted block, its top left at (row, column): cut off at the last
// column, the table grown with template rows up to 99 channels. Returns the
// block the text covered.
CellBlock pasteCells(ChannelTable& table, int row, int column, const QString& text, const QString& frequency);
// Cells back to the template's texts and boxes.
void clearCells(ChannelTable& table, const CellBlock& block, const QString& frequency);
// The top row's cells into the rows below it in the block.
void fillCellsDown(ChannelTable& table, const CellBlock& block);
