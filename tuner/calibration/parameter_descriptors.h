#pragma once
// One table for the 34 calibration positions: where each is shown (value field
// or audio-level grid cell), its label, hint, options-file key and station
// address.

#include "tuner/calibration/parameter_block.h"

#include <span>

namespace tuner {

enum class ParameterPlace {
    LevelCell,   // audio-level grid, column "УНЧ Вкл." or "УНЧ Выкл."
    Hidden,      // kept in the block only
    ValueField,  // one of the 17 labelled fields of Panel1
};

struct ParameterDescriptor {
    int position;          // 1..34
    std::uint8_t address;  // station address
    ParameterPlace place;
    const char* label;      // "DEV"; empty for grid cells and hidden positions
    const char* fieldName;  // widget name, "Edit19"; empty when not a field
    const char* hint;       // UTF-8; empty when none
    const char* presetKey;  // key in the model's options-file section; empty when none
    int gridColumn;         // grid cells: 1 ("УНЧ Вкл.") or 2 ("УНЧ Выкл."); else 0
    int gridRow;            // grid cells: 1..6; else 0
    int panelColumn;        // value fields: 0 left, 1 right; else -1
    int panelRow;           // value fields: 0 at the top; else -1
    char altKey;            // value fields: the letter of its Alt shortcut; else 0
};

// In position order: entry i describes position i + 1.
std::span<const ParameterDescriptor, kParameterCount> parameterDescriptors();
// position 1..34
const ParameterDescriptor& parameterDescriptor(int position);

inline constexpr int kValueFieldCount = 17;
inline constexpr int kLevelRows = 6;
inline constexpr int kLevelColumns = 2;

// The position shown in grid cell (column, row), 0 for cells outside the
// 2 by 6 level area (headers, labels).
constexpr int levelCellPosition(int column, int row) {
    if (row < 1 || row > kLevelRows) return 0;
    if (column == 1) return row;
    if (column == 2) return kLevelRows + row;
    return 0;
}

// The value field with this Alt letter (upper case), 0 when none.
int positionForAltKey(char letter);

}  // namespace tuner
