#pragma once
// "Сравнить со станцией": the station is read and what it holds is compared
// with the plan shown, in the station's own terms; the program state is not
// touched.

#include "programmer/link/station_protocol.h"

#include <QString>
#include <QStringList>
#include <atomic>

struct ProgrammerState;

struct StationComparison {
    TransferEnd end = TransferEnd::Done;
    QString message;          // why the read or the comparison did not happen
    QStringList differences;  // plan → station, one line each; empty: the same
    ReadResult read;          // what the station sent
};

// The plan shown after "Контроль" on a copy of the state (checkCopyOfPlan).
struct CheckedPlan {
    bool passed = false;
    QString message;     // the check's message
    StationImage image;  // what the check gave, when it passed
};

// A plan that passed the check is compared as the station would hold it, so
// that "140000" and "140000,00" are the same; a plan the check refuses is
// compared as its texts stand, the check's message first.
StationComparison compareWithStation(StationProtocol& protocol, const ProgrammerState& shown,
                                     const CheckedPlan& checked, const TransferEvents& events,
                                     const std::atomic<bool>* cancel = nullptr);
