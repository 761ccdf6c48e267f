#pragma once
// The channel plan as the table holds it: texts, and box states for the three
// check-box columns.

#include <QString>
#include <array>
#include <vector>

enum class Column : int {
    Number = 0,   // "№ кан."
    Rx = 1,       // " Rx, кГц"
    Tx = 2,       // " Tx, кГц"
    CtcRx = 3,
    CtcTx = 4,
    DcsRx = 5,
    DcsTx = 6,
    ToneRx = 7,
    ToneTx = 8,
    Squelch = 9,  // "  ШП"
    PowerMax = 10,
    PowerMin = 11,
    Scan = 12,     // check box
    Spacing = 13,  // "  SW"
    IdTone = 14,   // check box
    TxOff = 15,
    Time = 16,
    Active = 17,   // check box
};
inline constexpr int kColumnCount = 18;
inline constexpr int col(Column c) { return static_cast<int>(c); }

struct ChannelRow {
    std::array<QString, kColumnCount> cells;  // box columns keep an empty text
    bool scan = true;     // column 12 "Скан."
    bool idTone = false;  // column 14 "Id_Тон"
    bool active = true;   // column 17 "Акт"

    QString& operator[](Column c) { return cells[col(c)]; }
    const QString& operator[](Column c) const { return cells[col(c)]; }
};

struct ChannelTable {
    std::array<QString, kColumnCount> headers;  // row 0
    std::vector<ChannelRow> rows;               // rows 1..N
    int rowCount() const { return static_cast<int>(rows.size()) + 1; }
};

// The 18 headers as "Ok" and a station read write them, and as the plan file
// reader writes them (" Tx, кГЦ" with a capital Ц in column 2).
std::array<QString, kColumnCount> standardHeaders();
std::array<QString, kColumnCount> planFileHeaders();
