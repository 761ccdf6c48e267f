#pragma once
// The terminal board of t17k fleet on stderr. On a terminal: one compact line
// a port, redrawn in place, never taller or wider than the terminal (when the
// ports do not fit, those that need the technician come first and a count
// line stands for the rest). Otherwise: a plain line at each change of phase
// or state. The ports' threads only change the board's state; everything is
// written by the run's thread, so lines never overwrite each other.

#include "programmer/fleet/fleet_write.h"

#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

class FleetTerminalBoard {
public:
    FleetTerminalBoard(const QStringList& portNames, bool terminal);

    // Any thread: the state of a port.
    TransferEvents events(int port);
    void identifier(int port, const QString& id);
    void waiting(int port, FleetWait wait);
    void done(int port, const QString& result, bool ok);

    // The run's thread: a line of its own above the board.
    void note(const QString& text);
    // The run's thread: the board brought up to date.
    void refresh();
    // The board stays on the screen as it is; what follows goes below it.
    void release();

    // The lines of a board of the given size (for a test: no terminal needed).
    QStringList lines(int rows, int columns) const;

private:
    enum class Rank { Attention, Busy, Waiting, Written };
    struct Line {
        QString identifier;
        QString state;
        int gauge = -1;  // -1: no bar
        QString indicator;
        Rank rank = Rank::Waiting;
    };
    template <class F>
    void update(int port, F&& change, bool worthAPlainLine);
    QString text(int port, int columns) const;
    void draw();
    void erase();

    const bool terminal_;
    const QStringList names_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    QStringList plain_;  // plain lines not yet written
    bool changed_ = false;
    int drawnLines_ = 0;  // lines of the board on the screen now
};
