#pragma once
// What the station commands share: the port a "--port" names, a progress
// line on a terminal, the words for a transfer that did not finish, and the
// signals that stop one.

#include "common/result.h"
#include "programmer/link/station_protocol.h"

#include <QString>
#include <atomic>
#include <optional>

// The port number a "--port" value names: "2", "COM2", "com2"; nothing when
// it names a device.
std::optional<int> portNumberOf(const QString& value);

// "--port N" or "--port COMn" (1..7, mapped as the programs map COM1..COM7)
// or "--port DEVICE": the device, or the usage or port error.
Result<QString> resolvePort(const QString& value);
class IniDocument;
// The same with the options file's text given.
Result<QString> resolvePort(const QString& value, const IniDocument& options);

class CommandLine;
// The "--port N|DEVICE" option of a command that talks to one station.
void addPortOption(CommandLine& cl);
// The device "--port" names; nothing when it names none (the usage or the
// port's error is printed).
std::optional<QString> requiredPortDevice(const CommandLine& cl);

// A one-line progress bar on stderr, only when it is a terminal; a safe
// write's phases get one line each, named in front.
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
    QString phase_;
};

// Exit status and words for a transfer that did not finish.
int reportEnd(TransferEnd end, const QString& message, bool write);

// Ctrl+C (SIGINT) and SIGTERM during a station exchange: the exchange stops
// at its next byte with the port closed, and the command ends with status
// 128 + the signal's number after saying what that left behind.

class TransferSignals {
public:
    TransferSignals();   // takes SIGINT and SIGTERM
    ~TransferSignals();  // gives them back
    TransferSignals(const TransferSignals&) = delete;
    TransferSignals& operator=(const TransferSignals&) = delete;

    // The cancel flag the exchange watches.
    const std::atomic<bool>* cancel() const;
    // The signal that came (0: none) and the exit status it stands for.
    int signal() const;
    int exitStatus() const { return 128 + signal(); }
    // "SIGINT" or "SIGTERM".
    const char* signalName() const;
};
