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
    // Section "History" of an options file naming it.
    QString optionsSection() const;
    ledger::LedgerSettings settings() const;

private:
    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> held_;
};
