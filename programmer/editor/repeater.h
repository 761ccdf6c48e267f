#pragma once
// Turning a channel into a repeater channel: one of its frequencies gives way
// to a marker, and the frequency is kept so that the other mode can give it
// back.

#include "programmer/station/frequency_code.h"  // kRepeaterRxMarker (column 1), kRepeaterTxMarker (column 2)

#include <QString>
#include <map>

struct ProgrammerState;

// "Прием" puts the marker into the transmit column, "Передача" into the
// receive column.
enum class RepeaterMode { Receive, Transmit };

// The frequency texts the markers replaced, per table row and per column, so
// that every channel gets its own frequency back.
class RepeaterMemory {
public:
    void clear() { rx_.clear(); tx_.clear(); }
    std::map<int, QString>& rx() { return rx_; }
    std::map<int, QString>& tx() { return tx_; }
    const std::map<int, QString>& rx() const { return rx_; }
    const std::map<int, QString>& tx() const { return tx_; }

private:
    std::map<int, QString> rx_;  // row -> text of column 1
    std::map<int, QString> tx_;  // row -> text of column 2
};

struct RepeaterOutcome {
    QString message;   // shown to the user; empty when none
    int changedRow = 0;  // 1-based table row whose cells changed; 0 for none
};

// "Запись": clears DataChecked, finds the channel number among the records of
// the last checked image, swaps marker and frequency in the table row of that
// record and unticks its "Скан." box.
RepeaterOutcome RunRepeaterSetup(ProgrammerState& state, RepeaterMemory& memory,
                                 const QString& channelText, RepeaterMode mode);
