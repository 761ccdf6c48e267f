/*
 * Keeps one line of state for each port and shows them on stderr, redrawn in place on a terminal
 * or as plain lines added one after another elsewhere. Changes come in through the callbacks of
 * events() and through waiting(), identifier() and done(), which all go through update() under
 * mutex_. They print nothing: refresh(), note() and release() do the writing. text() and lines()
 * take no lock themselves; update() and draw() call them with mutex_ held.
 */
#include "cli/fleet_board.h"

#include "common/visible_text.h"
#include "programmer/link/station_protocol.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kGaugeWidth = 10;

const char* waitWord(FleetWait wait) {
    switch (wait) {
        case FleetWait::RemoveStation:
            return "снимите станцию, подключите следующую";
        case FleetWait::ConnectStation:
            return "ждет станцию";
        case FleetWait::ReadingSerial:
            return "станция подключена, чтение серийного номера";
        case FleetWait::SameStation:
            return "эта станция уже записана, подключите другую";
    }
    return "";
}

void writeErr(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

// The terminal's size; 24 x 80 when it does not say.
std::pair<int, int> terminalSize() {
    struct winsize size {};
    // Asked of stderr because the board is drawn there. A size of zero counts as unknown.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return {24, 80};
    return {size.ws_row, size.ws_col};
}

// The result stays shorter than the terminal is wide: at 80 columns a line of 79 passes, and one
// of 80 is cut to 78 plus "…". A line that wrapped would take two rows and spoil the count by
// which draw() moves the cursor up.
QString fitted(const QString& line, int columns) {
    if (line.size() < columns) return line;
    return line.left(std::max(columns - 2, 1)) + QStringLiteral("…");
}

}  // namespace

// The lines are created once, one for each name, and a port is an index into both lists, from 0 to
// the number of names less one.
FleetTerminalBoard::FleetTerminalBoard(const QStringList& portNames, bool terminal)
    : terminal_(terminal), names_(portNames), lines_(static_cast<std::size_t>(portNames.size())) {}

template <class F>
void FleetTerminalBoard::update(int port, F&& change, bool worthAPlainLine) {
    std::lock_guard lock(mutex_);
    change(lines_[static_cast<std::size_t>(port)]);
    changed_ = true;
    // Width 0 means uncut. The line is only queued, and gets written by the next refresh() or
    // note().
    if (!terminal_ && worthAPlainLine) plain_ << text(port, 0);
}

// The callbacks keep a pointer to this board, so it must outlive them. They may run on different
// threads, as update() locks.
TransferEvents FleetTerminalBoard::events(int port) {
    TransferEvents e;
    e.phase = [this, port](const QString& phase) {
        update(
            port,
            [&](Line& l) {
                l.state = phase;
                // 0 shows an empty bar from the start of the phase, while -1, set by waiting() and
                // done(), hides it.
                l.gauge = 0;
                l.indicator.clear();
                l.rank = Rank::Busy;
            },
            true);
    };
    e.gauge = [this, port](int v) {
        update(
            port, [&](Line& l) { l.gauge = v; }, false);
    };
    e.indicator = [this, port](const QString& t) {
        // Off a terminal only the time-out text earns a line of its own; other indicators just
        // change the state.
        update(
            port, [&](Line& l) { l.indicator = t; }, t == QString::fromUtf8(kIndicatorTimeOut));
    };
    return e;
}

void FleetTerminalBoard::identifier(int port, const QString& id) {
    update(
        port, [&](Line& l) { l.identifier = id; }, false);
}

void FleetTerminalBoard::waiting(int port, FleetWait wait) {
    update(
        port,
        [&](Line& l) {
            l.state = QString::fromUtf8(waitWord(wait));
            l.gauge = -1;
            l.indicator.clear();
            // Removing a station or swapping one already written needs a person's hand, so both
            // rank as Attention.
            l.rank = wait == FleetWait::ConnectStation  ? Rank::Waiting
                     : wait == FleetWait::ReadingSerial ? Rank::Busy
                                                        : Rank::Attention;
        },
        true);
}

void FleetTerminalBoard::done(int port, const QString& result, bool ok) {
    // Off a terminal the run prints the station's own line; the state needs none.
    update(
        port,
        [&](Line& l) {
            l.state = result;
            l.gauge = -1;
            l.indicator.clear();
            l.rank = ok ? Rank::Written : Rank::Attention;
        },
        false);
}

QString FleetTerminalBoard::text(int port, int columns) const {
    const Line& l = lines_[static_cast<std::size_t>(port)];
    QString line = names_[port];
    if (!l.identifier.isEmpty()) line += QStringLiteral("  Id %1").arg(l.identifier);
    line += QStringLiteral(": ") + (l.state.isEmpty() ? QStringLiteral("ждет") : l.state);
    if (l.gauge >= 0 && terminal_) {
        // Integer division rounds down: 45 gives 4 marks and 6 blanks, shown as "[####      ]
        // 45%". The gauge is taken as a percentage from 0 to 100.
        const int filled = l.gauge * kGaugeWidth / 100;
        line += QStringLiteral("  [%1%2] %3%")
                    .arg(QString(filled, QLatin1Char('#')), QString(kGaugeWidth - filled, QLatin1Char(' ')))
                    .arg(l.gauge, 3);
    }
    if (!l.indicator.isEmpty()) line += QStringLiteral("  ") + l.indicator;
    // Done before the cut, so the width is measured on the text that is really printed.
    line = visibleText(line);
    return columns > 0 ? fitted(line, columns) : line;
}

// Returns at most rows - 1 lines. If the ports don't all fit, those of the lowest rank come first
// and the last line sums up the rest.
QStringList FleetTerminalBoard::lines(int rows, int columns) const {
    const int count = static_cast<int>(lines_.size());
    const int room = std::max(rows - 1, 1);  // the cursor's line stays free
    QStringList out;
    if (count <= room) {
        for (int i = 0; i < count; ++i) out << text(i, columns);
        return out;
    }
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    // Indexes are sorted, not the lines themselves, since a port's number is its place in lines_.
    // The stable sort keeps ports of equal rank in port order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return lines_[static_cast<std::size_t>(a)].rank < lines_[static_cast<std::size_t>(b)].rank;
    });
    // One line is kept for the summary: 30 ports on 24 rows leave room for 23, so 22 are shown and
    // 8 counted.
    const int shown = room - 1;
    for (int i = 0; i < shown; ++i) out << text(order[static_cast<std::size_t>(i)], columns);
    int busy = 0, waiting = 0, written = 0, attention = 0;
    // Counts only the ports left out above, so the numbers add up to the total in the summary.
    for (int i = shown; i < count; ++i)
        switch (lines_[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].rank) {
            case Rank::Attention:
                ++attention;
                break;
            case Rank::Busy:
                ++busy;
                break;
            case Rank::Waiting:
                ++waiting;
                break;
            case Rank::Written:
                ++written;
                break;
        }
    QStringList parts;
    if (attention) parts << QStringLiteral("ждут вас %1").arg(attention);
    if (busy) parts << QStringLiteral("в работе %1").arg(busy);
    if (waiting) parts << QStringLiteral("ждут станцию %1").arg(waiting);
    if (written) parts << QStringLiteral("записаны %1").arg(written);
    out << fitted(
        QStringLiteral("… ещё портов: %1 (%2)").arg(count - shown).arg(parts.join(QStringLiteral(", "))),
        columns);
    return out;
}

// Puts a lasting line above the board: the board is erased, the text written where it stood, and
// the board drawn again below. Off a terminal the queued lines go first, which keeps the order of
// events.
void FleetTerminalBoard::note(const QString& text) {
    std::lock_guard lock(mutex_);
    if (terminal_) erase();
    for (const QString& line : plain_) writeErr((line + QLatin1Char('\n')).toUtf8());
    plain_.clear();
    writeErr((visibleText(text) + QLatin1Char('\n')).toUtf8());
    if (terminal_) draw();
    std::fflush(stderr);
}

void FleetTerminalBoard::refresh() {
    std::lock_guard lock(mutex_);
    if (terminal_) {
        // Without a change since the last drawing the terminal is left alone.
        if (changed_) draw();
    } else {
        for (const QString& line : plain_) writeErr((line + QLatin1Char('\n')).toUtf8());
        plain_.clear();
    }
    changed_ = false;
    std::fflush(stderr);
}

// Shows the last state and then lets go of it: with no lines counted as drawn, later output goes
// below the board instead of over it. refresh() locks by itself, so the lock here is taken only
// after it returns.
void FleetTerminalBoard::release() {
    refresh();
    std::lock_guard lock(mutex_);
    drawnLines_ = 0;
}

void FleetTerminalBoard::draw() {
    const auto [rows, columns] = terminalSize();
    const QStringList board = lines(rows, columns);
    QByteArray bytes;
    // Moves back up to the board's first line. Skipped at zero, since terminals take a count of 0
    // as 1.
    if (drawnLines_ > 0) bytes += "\033[" + QByteArray::number(drawnLines_) + 'A';
    for (const QString& line : board) bytes += "\r\033[2K" + line.toUtf8() + '\n';
    // A board that shrank, say from 5 lines to 3, would leave its last 2 on the screen; this
    // clears from the cursor down.
    if (board.size() < drawnLines_) bytes += "\033[J";
    writeErr(bytes);
    drawnLines_ = static_cast<int>(board.size());
    changed_ = false;
}

// Expects the cursor just below the board, where draw() leaves it. Resetting the count makes the
// next draw() start at the cursor.
void FleetTerminalBoard::erase() {
    if (drawnLines_ == 0) return;
    writeErr("\033[" + QByteArray::number(drawnLines_) + "A\r\033[J");
    drawnLines_ = 0;
}
