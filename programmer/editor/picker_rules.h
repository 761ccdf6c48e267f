#pragma once
// The drop-down pickers of the channel table: which column opens which
// picker, their fixed items, and the item a cell's text preselects.

#include <QString>
#include <QStringList>

enum class Picker {
    Ctcss = 1,   // ComboBox1: columns 3, 4
    Dcs,         // ComboBox2: columns 5, 6
    ToneNumber,  // ComboBox3: columns 7, 8
    Squelch,     // ComboBox4: column 9
    Power,       // ComboBox5: columns 10, 11
    Spacing,     // ComboBox6: column 13
    Time,        // ComboBox7: column 16
    TxOff,       // ComboBox8: column 15
};
inline constexpr int kPickerCount = 8;

// The picker of a table column; 0 for a column without one.
int pickerNumberOfColumn(int column);

// Items of the pickers with fixed lists (3..8); 1 and 2 show the CTCSS and
// DCS code tables.
QStringList fixedPickerItems(Picker picker);

struct Preselection {
    enum class Kind { Keep, Select, ConversionError } kind = Kind::Keep;
    int index = -1;   // Select: the item, -1 for none
    QString message;  // ConversionError: the standard conversion message
};

Preselection preselectItem(Picker picker, const QStringList& items, const QString& cellText);
