// The fleet's terminal board: never taller or wider than the terminal, the
// ports that need the technician first, a count line for the rest; and the
// real board of 32 stations on an 80 x 24 pseudo-terminal.

#include "cli/fleet_board.h"
#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "programmer/plan/plan_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

using namespace transfer_test;

namespace {

// Checks the fleet's board in two ways: a board object is fed events directly and asked for its
// lines, and t17k fleet is run with 32 stations on a pseudo-terminal. The second test gathers the
// raw bytes until the process has ended and then replays the cursor moves and line feeds in them,
// to learn how tall and wide the board was and how much scrolled away. The long port names made
// here serve the first test; the second uses the links of its stations.
QStringList portNames(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A%1-if00").arg(i);
    return names;
}

}  // namespace

TEST(FleetTerminalBoard, ThePortsThatNeedYouFirstAndACountForTheRest) {
    FleetTerminalBoard board(portNames(32), true);
    for (int i = 0; i < 32; ++i)
        board.identifier(i, QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
    // Ports 0 to 19 are writing, 25 has failed, 30 waits for its station to be removed and 31 is
    // done; the others have only an identifier.
    for (int i = 0; i < 20; ++i) {
        TransferEvents e = board.events(i);
        e.phase(QStringLiteral("Запись"));
        e.gauge(40);
    }
    board.done(25, QStringLiteral("Копия станции не прочитана, запись не начата: станция не отвечает"),
               false);
    board.waiting(30, FleetWait::RemoveStation);
    board.done(31, QStringLiteral("записано"), true);

    const QStringList lines = board.lines(24, 80);
    ASSERT_EQ(lines.size(), 23) << "one line stays free for the cursor";
    for (const QString& line : lines) EXPECT_LT(line.size(), 80) << line.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("A25-")))
        << "the failed station first: " << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("A30-"))) << lines[1].toStdString();
    // The last of the 23 lines is the count, which leaves 22 for ports: 32 − 22 = 10.
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("… ещё портов: 10"))) << lines.back().toStdString();

    // Three ports need no count line, so the board is just as long as the list.
    const QStringList few = FleetTerminalBoard(portNames(3), true).lines(24, 80);
    EXPECT_EQ(few.size(), 3) << "ports that fit keep their order";
}

TEST(FleetTerminalBoard, ThirtyTwoStationsOnAnEightyByTwentyFourTerminal) {
    testApplication();
    ScopedConfigFolder config;
    QTemporaryDir dir;
    const ProgrammerState plan = checkedPlan(4);
    const QString planPath = dir.filePath(QStringLiteral("plan.ini"));
    ASSERT_TRUE(
        savePlanFile(planPath, plan.table, plan.generalSettings, plan.BandCode, plan.ModuleType).ok());
    std::vector<std::unique_ptr<StationFixture>> stations;
    QStringList args{QStringLiteral("fleet"), planPath};
    for (int i = 0; i < 32; ++i) {
        stations.push_back(std::make_unique<StationFixture>());
        ASSERT_TRUE(stations.back()->ok());
        vstation::StationMemory m = vstation::defaultStationMemory();
        // The last byte is the station's index, which keeps the 32 serial numbers apart.
        m.serialNumber = {0x17, 0x32, static_cast<std::uint8_t>(i)};
        stations.back()->station().setMemory(m);
        args << QStringLiteral("--port") << stations.back()->link();
    }

    int master = -1, slave = -1;
    char name[128] = {};
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    // The terminal has its 24 x 80 size before the child looks at it. Close-on-exec then keeps the
    // child from inheriting the master.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, &size), 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    QProcess fleet;
    // Only standard error goes to the terminal; the summary on standard output stays in QProcess's
    // pipe and is read apart from the board.
    fleet.setStandardErrorFile(QString::fromLocal8Bit(name));
    fleet.start(QStringLiteral(T17K_PATH_T17K), args);
    // Once the test closes its own slave, the child's is the last, and reads from the master can
    // end when the child does.
    ASSERT_TRUE(fleet.waitForStarted(30000));
    ::close(slave);
    QByteArray screen;
    // The terminal is drained while the child runs: its buffer is small, and a child blocked on a
    // full one would never finish.
    while (!fleet.waitForFinished(10)) {
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            screen.append(buffer, n);
        }
    }
    // Takes what was still buffered at the end, until 100 ms pass with nothing to read or the read
    // fails.
    for (char buffer[4096];;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) break;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        screen.append(buffer, n);
    }
    ::close(master);
    EXPECT_EQ(fleet.exitCode(), 0);

    // Each redraw moves up over the board it drew before: no frame is taller
    // than the terminal, and no line wider.
    const QString text = QString::fromUtf8(screen);
    // ESC [ n A moves the cursor up n rows; the board leaves one of the 24 free, so n may reach
    // 23.
    static const QRegularExpression up(QStringLiteral("\x1b\\[(\\d+)A"));
    int frames = 0;
    for (auto it = up.globalMatch(text); it.hasNext();) {
        ++frames;
        EXPECT_LE(it.next().captured(1).toInt(), 23);
    }
    EXPECT_GT(frames, 0) << "the board was redrawn in place";
    // Escape sequences and carriage returns take no column, so they go before the widths are
    // counted.
    static const QRegularExpression escape(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]|\r"));
    QString plain = text;
    plain.remove(escape);
    for (const QString& line : plain.split(QLatin1Char('\n')))
        EXPECT_LT(line.size(), 80) << line.toStdString();
    // The scrollback: lines pushed off the top of the 24 rows. Only the
    // station lines that stay above the board (one a station) go there.
    int row = 0, scrolled = 0;
    // Replays the two moves that matter for scrolling. Rows run from 0 to 23; a line feed on row
    // 23 scrolls and elsewhere goes one down, while a move up stops at 0: from row 23, up 22 gives
    // row 1.
    static const QRegularExpression step(QStringLiteral("\n|\x1b\\[(\\d+)A"));
    for (auto it = step.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QStringLiteral("\n")) {
            if (row == 23)
                ++scrolled;
            else
                ++row;
        } else {
            row = std::max(row - m.captured(1).toInt(), 0);
        }
    }
    EXPECT_LE(scrolled, 32 + 2) << "a line a station, not the board again and again";

    const QString summary = QString::fromUtf8(fleet.readAllStandardOutput());
    EXPECT_TRUE(summary.contains(QStringLiteral("Записано и проверено: 32 из 32"))) << summary.toStdString();
    for (const QString& line : summary.split(QLatin1Char('\n'))) {
        // Lines with paths may be wider, as the folder's length is not the program's choice. For
        // /tmp/x the section is /tmp.
        const bool longPath = line.startsWith(dir.path().section(QLatin1Char('/'), 0, 1)) ||
                              line.contains(QStringLiteral("копия: ")) || line.startsWith(QLatin1Char('/'));
        if (!longPath) {
            EXPECT_LE(line.size(), 80) << line.toStdString();
        }
    }
}
