/*
 * Holds the constant table that ties each calibration position to its station address, screen
 * place, preset key and shortcut, and answers lookups in it. Three builders, one for each kind of
 * place, fill in the entries and take the address from ParameterAddress, so addresses are not
 * repeated here. The table must stay in position order because lookups by position index it
 * directly. It has static storage, so the returned span and references stay valid while the
 * program runs.
 */
#include "tuner/calibration/parameter_descriptors.h"

#include <cassert>

namespace tuner {
namespace {

// clang-format off
constexpr std::uint8_t addressOf(int position) { return ParameterAddress[static_cast<std::size_t>(position)]; }

// Column and row must agree with levelCellPosition, which rewriteLevelColumn uses to find the same
// cells: column 2, row 3 is position 6 + 3 = 9. The order check below does not cover this. The
// panel coordinates are -1 because 0 is a real column and row there.
constexpr ParameterDescriptor level(int position, int column, int row, const char* key) {
    return {.position = position, .address = addressOf(position), .place = ParameterPlace::LevelCell,
            .label = "", .fieldName = "", .hint = "", .presetKey = key, .gridColumn = column, .gridRow = row,
            .panelColumn = -1, .panelRow = -1, .altKey = 0};
}
// The empty preset key is what makes readPreset pass over these positions. They still need
// entries, or the later positions would no longer match their indexes.
constexpr ParameterDescriptor hidden(int position) {
    return {.position = position, .address = addressOf(position), .place = ParameterPlace::Hidden,
            .label = "", .fieldName = "", .hint = "", .presetKey = "", .gridColumn = 0, .gridRow = 0,
            .panelColumn = -1, .panelRow = -1, .altKey = 0};
}
constexpr ParameterDescriptor field(int position, const char* label, const char* fieldName, const char* hint,
                                    int panelColumn, int panelRow, char altKey) {
    // The label doubles as the preset key, so renaming a label also changes which key is looked up
    // in the options file. Position 18, for example, gets address 66 and the key "DEV".
    return {.position = position, .address = addressOf(position), .place = ParameterPlace::ValueField,
            .label = label, .fieldName = fieldName, .hint = hint, .presetKey = label, .gridColumn = 0,
            .gridRow = 0, .panelColumn = panelColumn, .panelRow = panelRow, .altKey = altKey};
}
// clang-format on

// The preset keys of the grid carry the TM17 sub-band names for every model.
constexpr std::array<ParameterDescriptor, kParameterCount> kDescriptors = {{
    level(1, 1, 1, "UNCH_ON140_146"),
    level(2, 1, 2, "UNCH_ON146_148"),
    level(3, 1, 3, "UNCH_ON148_154"),
    level(4, 1, 4, "UNCH_ON154_162"),
    level(5, 1, 5, "UNCH_ON162_170"),
    level(6, 1, 6, "UNCH_ON170_174"),
    level(7, 2, 1, "UNCH_OFF140_146"),
    level(8, 2, 2, "UNCH_OFF146_148"),
    level(9, 2, 3, "UNCH_OFF148_154"),
    level(10, 2, 4, "UNCH_OFF154_162"),
    level(11, 2, 5, "UNCH_OFF162_170"),
    level(12, 2, 6, "UNCH_OFF170_174"),
    hidden(13),
    hidden(14),
    hidden(15),
    hidden(16),
    hidden(17),
    field(18, "DEV", "Edit19", "Настройка уровня девиации", 0, 1, 'W'),
    field(19, "CORF", "Edit1", "Настройка несущей частоты", 0, 0, 'Q'),
    field(20, "AF1", "Edit2", "Настройка уровня аудисигнала", 0, 5, 'Y'),
    field(21, "MOD2", "Edit3", "Настройка модуляции опорного генератора", 0, 2, 'E'),
    field(22, "D_ON", "Edit4", "Настройка уровня включения шумового детектора", 0, 7, 'I'),
    field(23, "D_OFF", "Edit5", "Настройка уровня выключения шумового детектора", 0, 8, 'O'),
    field(24, "TUNE", "Edit6", "Настройка ПРМ", 0, 6, 'U'),
    field(25, "POW_5", "Edit9", "Настройка уровня мощности для 5 Вт", 1, 0, 'A'),
    field(26, "P1_5", "Edit10", "Настройка напряжения смещения усилителя мощности для 5 Вт", 1, 1, 'S'),
    field(27, "POW_10", "Edit11", "Настройка уровня мощности для 10 Вт", 1, 2, 'D'),
    field(28, "P1_10", "Edit12", "Настройка напряжения смещения усилителя мощности для 10 Вт", 1, 3, 'F'),
    field(29, "POW_25", "Edit13", "Настройка уровня мощности для 25 Вт", 1, 4, 'G'),
    field(30, "P1_25", "Edit14", "Настройка напряжения смещения усилителя мощности для 25 Вт", 1, 5, 'H'),
    field(31, "POW_40", "Edit15", "Настройка уровня мощности для 40 Вт", 1, 6, 'J'),
    field(32, "P1_40", "Edit16", "Настройка напряжения смещения усилителя мощности для 40 Вт", 1, 7, 'K'),
    field(33, "G_ON", "Edit17", "Настройка уровня включения защиты по КСВ", 0, 3, 'R'),
    field(34, "G_OFF", "Edit18", "Настройка уровня выключения защиты по КСВ", 0, 4, 'T'),
}};

// Entry 0 must hold position 1 and entry 33 position 34.
constexpr bool positionsInOrder() {
    for (int i = 0; i < kParameterCount; ++i)
        if (kDescriptors[static_cast<std::size_t>(i)].position != i + 1) return false;
    return true;
}
// A row moved or misnumbered fails the build instead of giving another position's address or hint
// at run time.
static_assert(positionsInOrder());

}  // namespace

std::span<const ParameterDescriptor, kParameterCount> parameterDescriptors() {
    // A view of the table, not a copy; its fixed extent lets the compiler check the size.
    return kDescriptors;
}

const ParameterDescriptor& parameterDescriptor(int position) {
    // The check disappears when NDEBUG is defined, so callers must keep to 1..34 themselves.
    assert(isValidPosition(position));
    return kDescriptors[static_cast<std::size_t>(position - 1)];
}

// Compares exactly: 'Q' gives 19, 'q' gives 0. Grid cells and hidden positions store 0 as their
// letter; without the test for 0, a zero letter would match the first cell and return 1.
int positionForAltKey(char letter) {
    for (const auto& d : kDescriptors)
        if (d.altKey != 0 && d.altKey == letter) return d.position;
    return 0;
}

}  // namespace tuner
