/*
 * Finds the device a --port value names, draws a transfer's progress, words its end and catches
 * the signals that stop it. A port value is first tried as a number and mapped through the options
 * file; otherwise it is passed on as a device. During a transfer the callbacks of ProgressLine
 * store what arrives and redraw one line on stderr. TransferSignals shares its flag and signal
 * number with the handler through file-level atomics, since a handler has no object to work on.
 */
#include "cli/port_choice.h"

#include "cli/command_line.h"
#include "cli/output.h"
#include "common/ini_document.h"
#include "common/options_file.h"

#include <unistd.h>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>

// The anchors make the whole value count: "COM12" gives 12, which resolvePort refuses, and
// "/dev/ttyUSB0" gives nothing. Digits too large for an int give 0 from toInt, which is also
// outside 1..7.
std::optional<int> portNumberOf(const QString& value) {
    // "2", "COM2", "com2": the programs' port numbers; anything else is a device.
    static const QRegularExpression number(QStringLiteral("^(?:com)?(\\d+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(value);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

Result<QString> resolvePort(const QString& value) {
    const std::optional<int> number = portNumberOf(value);
    // The options file is opened only for a number that can be mapped. A device path or a number
    // out of range gets an empty document, which the other overload does not consult for them.
    return number && *number >= 1 && *number <= 7 ? resolvePort(value, OptionsFile().document())
                                                  : resolvePort(value, IniDocument());
}

Result<QString> resolvePort(const QString& value, const IniDocument& options) {
    // An empty value does not match the number pattern, so without this test it would be returned
    // as a device name.
    if (value.isEmpty()) return Failure{QStringLiteral("--port N|DEVICE is required")};
    const std::optional<int> number = portNumberOf(value);
    // The device is passed on as typed; whether it exists shows when it is opened.
    if (!number) return value;
    const int n = *number;
    if (n < 1 || n > 7) return Failure{QStringLiteral("--port takes 1..7 (COM1..COM7) or a device path")};
    return linkDeviceForPort(n, options);
}

void addPortOption(CommandLine& cl) {
    cl.addValue({QStringLiteral("port")}, QStringLiteral("N|DEVICE"),
                QStringLiteral("Port number 1..7 (COM1..COM7) or a device path."));
}

std::optional<QString> requiredPortDevice(const CommandLine& cl) {
    // The status from require is dropped: the caller sees nothing returned and picks its own exit
    // status.
    if (cl.require(QStringLiteral("port"))) return std::nullopt;
    const Result<QString> device = resolvePort(cl.value(QStringLiteral("port")));
    if (!device) {
        printErr(device.error());
        return std::nullopt;
    }
    return *device;
}

ProgressLine::ProgressLine() : on_(::isatty(STDERR_FILENO) == 1) {}

// The callbacks hold this, so the ProgressLine must outlive the TransferEvents and stay where it
// is in memory.
TransferEvents ProgressLine::events() {
    TransferEvents e;
    e.gauge = [this](int v) {
        gauge_ = v;
        draw();
    };
    e.indicator = [this](const QString& t) {
        indicator_ = t;
        draw();
    };
    e.phase = [this](const QString& p) {
        // The old phase's bar is closed first and so stays on its own line. The reset keeps the
        // new phase from starting with the old percentage; nothing is drawn until the next gauge
        // or indicator.
        finish();
        phase_ = p;
        gauge_ = 0;
        indicator_.clear();
    };
    e.notice = [this](const QString& text) {
        // Ends the bar's line, or the notice would be appended to it.
        finish();
        printErr(text);
    };
    return e;
}

// May be called repeatedly: drawn_ is cleared, so the destructor after an explicit call adds no
// second newline.
void ProgressLine::finish() {
    if (on_ && drawn_) std::fputc('\n', stderr);
    drawn_ = false;
}

void ProgressLine::draw() {
    if (!on_) return;
    // 30 cells with the fraction cut off: 50 gives 15 and 99 gives 29, so the bar looks full only
    // at 100.
    const int filled = gauge_ * 30 / 100;
    // The carriage return draws over the previous bar. The fixed widths keep the line from
    // shrinking, which would leave old characters at its end.
    const QString line = QStringLiteral("\r%1[%2%3] %4% %5")
                             .arg(phase_.isEmpty() ? QString() : phase_.leftJustified(14))
                             .arg(QString(filled, QLatin1Char('#')), QString(30 - filled, QLatin1Char(' ')))
                             .arg(gauge_, 3)
                             .arg(indicator_, -3);
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

// 2 when the port was not opened, the same as for a usage error; 1 when the exchange began and
// broke off.
int reportEnd(TransferEnd end, const QString& message, bool write) {
    if (!message.isEmpty()) printErr(message);
    if (end == TransferEnd::NotOpened) return 2;
    printErr(QStringLiteral("t17k: ") + transferEndText(end, write));
    return 1;
}

namespace {

// A signal handler may only touch lock-free atomics.
std::atomic<bool> cancelled{false};
std::atomic<int> caught{0};
// The handlers found at the start, kept for the destructor. There is one pair for the process, so
// only one TransferSignals may live at a time: a second would save onSignal as the previous
// handler.
struct sigaction previousInt {
}, previousTerm{};

void onSignal(int number) {
    // The number is stored before the flag, so whoever sees the flag set also finds the number.
    caught.store(number);
    cancelled.store(true);
}

}  // namespace

TransferSignals::TransferSignals() {
    // Reset before the handlers go in: a signal from an earlier transfer does not cancel this one,
    // and one arriving from now on is not wiped out.
    cancelled = false;
    caught = 0;
    struct sigaction action {};
    // The flags stay 0, without SA_RESTART, so a blocking call can return with EINTR instead of
    // quietly going on waiting.
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

TransferSignals::~TransferSignals() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

const std::atomic<bool>* TransferSignals::cancel() const {
    return &cancelled;
}
int TransferSignals::signal() const {
    return caught.load();
}
const char* TransferSignals::signalName() const {
    // Gives "SIGINT" also when no signal came, so it makes sense only after a cancelled transfer.
    return signal() == SIGTERM ? "SIGTERM" : "SIGINT";
}
