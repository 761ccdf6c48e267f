/*
 * Listens on a loopback port picked by the system and holds each accepted socket without reading
 * or writing, so a client connects and then waits in vain.
 */
#include "silent_server.h"

#include "common/ini_document.h"

SilentServer::SilentServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    // The sockets are also children of server_; held_ is declared after it and so deletes them
    // first.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) held_.emplace_back(s);
    });
}

QString SilentServer::optionsSection() const {
    return QStringLiteral(
               "[History]\r\nDriver=QPSQL\r\nHost=127.0.0.1\r\nPort=%1\r\nDatabase=workshop\r\nUser=tech\r\n")
        .arg(port());
}

ledger::LedgerSettings SilentServer::settings() const {
    return ledger::readLedgerSettings(IniDocument::fromText(optionsSection()));
}
