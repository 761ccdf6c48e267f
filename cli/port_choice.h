#pragma once
// What the station commands share: the port a "--port" names, a progress
// line on a terminal, and the words for a transfer that did not finish.

#include "programmer/link/station_protocol.h"

#include <QString>

// "--port N" (1..7, mapped as the programs map COM1..COM7) or "--port DEVICE".
struct PortChoice {
    QString device;
    QString error;  // usage or port error
};
PortChoice resolvePort(const QString& value);

// A one-line progress bar on stderr, only when it is a terminal.
class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine() { finish(); }
    TransferEvents events();
    void finish();

private:
    void draw();
    bool on_;
    bool drawn_ = false;
    int gauge_ = 0;
    QString indicator_;
};

// Exit status and words for a transfer that did not finish.
int reportEnd(TransferEnd end, const QString& message, bool write);
