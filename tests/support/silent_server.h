#pragma once
// A loopback listener that takes connections and never says a word: a
// workshop server that hangs.

#include "ledger/ledger_settings.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

class SilentServer {
public:
    SilentServer();
    quint16 port() const { return server_.serverPort(); }
    // Connections taken so far (accepted as the event loop runs).
    int connections() const { return static_cast<int>(held_.size()); }
    // Section "History" of an options file naming it.
    QString optionsSection() const;
    ledger::LedgerSettings settings() const;

private:
    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> held_;
};
