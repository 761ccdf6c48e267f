// How long the window thread goes without processing events while the
// tuning tool posts calibration records and opens "История" with a workshop
// server that takes connections and never answers (a loopback listener): the
// longest gap between two ticks of a 1 ms timer on the window thread.
// Prints "tuner window stall: N ms".

#include "ledger/workshop_ledger.h"
#include "tuner/calibration/calibration_ledger.h"
#include "tuner/windows/history_window.h"

#include "common/ini_document.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);

    QTcpServer silent;  // takes connections (the kernel's backlog), never says a word
    silent.listen(QHostAddress::LocalHost, 0);
    const ledger::LedgerSettings settings = ledger::readLedgerSettings(IniDocument::fromText(
        QStringLiteral("[History]\r\nDriver=QPSQL\r\nHost=127.0.0.1\r\nPort=%1\r\nDatabase=w\r\nUser=t\r\n")
            .arg(silent.serverPort())));
    ledger::WorkshopLedger ledger(settings);

    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    tick.start();

    int recorded = 0;
    QObject::connect(&ledger, &ledger::WorkshopLedger::recorded, [&] { ++recorded; });
    bool listed = false;
    QObject::connect(&ledger, &ledger::WorkshopLedger::stationListed, [&] { listed = true; });

    constexpr int kRecords = 20;
    tuner::ParameterBlock values;
    for (int i = 0; i < kRecords; ++i) {
        values[19] = static_cast<std::uint8_t>(i);
        ledger.post(tuner::newCalibrationRecord(tuner::kHistoryWriteAction, QStringLiteral("TM17"),
                                                QStringLiteral("5117E7"), {}, values));
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 20) app.processEvents();
    }
    tuner::HistoryWindow window(QStringLiteral("5117E7"), ledger, {});
    window.show();
    QElapsedTimer waiting;
    waiting.start();
    while ((!listed || recorded < kRecords) && waiting.elapsed() < 60000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 10);
    tick.stop();
    std::printf("records in the local file: %d of %d, list answered: %s\n", recorded, kRecords,
                listed ? "yes" : "no");
    std::printf("tuner window stall: %lld ms\n", static_cast<long long>(longestGap));
    return recorded == kRecords && listed ? 0 : 1;
}
