/*
 * Decorates a serial link with logging: each call goes on to the wrapped link, and opens, closes,
 * bytes, discards and time-outs are also appended as text lines to a trace file. The factory at
 * the end checks the options once per link, so a changed setting affects only links made later.
 * The wrapper owns the inner link and returns its results unchanged. Links may share one file, so
 * writing is serialised by one process-wide lock.
 */
#include "common/serial_trace.h"
#include "common/options_file.h"

#include "common/config_folder.h"
#include "common/hex_byte.h"
#include "common/ini_document.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

// One trace file may be written by several links (two programs' threads);
// lines are appended whole under a lock.
QMutex& traceMutex() {
    static QMutex mutex;
    return mutex;
}

class TracedLink final : public SerialLink {
public:
    TracedLink(std::unique_ptr<SerialLink> inner, const QString& path)
        : inner_(std::move(inner)), path_(path) {
        clock_.start();
    }

    bool open(const QString& device, const SerialSettings& settings) override {
        const bool ok = inner_->open(device, settings);
        // The two-argument arg() fills both places in one pass, so a percent sign in the device
        // path or error text is not taken for a placeholder.
        note(ok ? QStringLiteral("OPEN %1 %2 8N1").arg(device, QString::number(settings.baudRate))
                : QStringLiteral("OPEN %1 failed: %2").arg(device, inner_->error()));
        return ok;
    }
    void close() override {
        // Noted only while open, so a repeated close leaves no second line.
        if (inner_->isOpen()) note(QStringLiteral("CLOSE"));
        inner_->close();
    }
    bool isOpen() const override { return inner_->isOpen(); }
    QString error() const override { return inner_->error(); }

    bool sendByte(std::uint8_t byte) override {
        const bool ok = inner_->sendByte(byte);
        note(QStringLiteral("TX %1").arg(HexByte(byte)) + (ok ? QString() : QStringLiteral(" failed")));
        return ok;
    }
    bool byteWaiting() override { return inner_->byteWaiting(); }
    std::optional<std::uint8_t> takeByte() override { return received(inner_->takeByte(), false); }
    std::optional<std::uint8_t> waitByte(int timeoutMs) override {
        return received(inner_->waitByte(timeoutMs), true, timeoutMs);
    }
    void discardInput() override {
        note(QStringLiteral("DISCARD IN"));
        inner_->discardInput();
    }
    void discardOutput() override {
        note(QStringLiteral("DISCARD OUT"));
        inner_->discardOutput();
    }
    bool flush(int timeoutMs) override { return inner_->flush(timeoutMs); }

private:
    // An empty poll from takeByte leaves no line; only an empty waitByte does, and isOpen() then
    // tells a time-out from a broken line.
    std::optional<std::uint8_t> received(std::optional<std::uint8_t> byte, bool waited, int timeoutMs = 0) {
        if (byte)
            note(QStringLiteral("RX %1").arg(HexByte(*byte)));
        else if (waited)
            note(inner_->isOpen() ? QStringLiteral("RX none within %1 ms").arg(timeoutMs)
                                  : QStringLiteral("RX line broken: %1").arg(inner_->error()));
        return byte;
    }

    void note(const QString& what) {
        const QString line =
            QStringLiteral("%1 %2 %3\r\n")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")))
                .arg(clock_.nsecsElapsed() / 1e6, 10, 'f', 3)
                .arg(what);
        QMutexLocker lock(&traceMutex());
        QFile file(path_);
        // Opened and closed for each line, so earlier lines are already in the file if the program
        // dies. If opening fails, the line is dropped and the link works on.
        if (file.open(QIODevice::Append)) file.write(line.toUtf8());
    }

    std::unique_ptr<SerialLink> inner_;
    QString path_;
    QElapsedTimer clock_;
};

}  // namespace

std::unique_ptr<SerialLink> makeTracedLink(std::unique_ptr<SerialLink> inner, const QString& tracePath) {
    return std::make_unique<TracedLink>(std::move(inner), tracePath);
}

bool traceEnabled() {
    // A missing key counts as 0, and any value but 1 leaves the trace off.
    return OptionsFile().readInteger(option::Trace, 0) == 1;
}

QString traceFilePath() {
    return configFilePath(QStringLiteral("trace.log"));
}

std::unique_ptr<SerialLink> withTraceIfEnabled(std::unique_ptr<SerialLink> inner) {
    if (!traceEnabled()) return inner;
    return makeTracedLink(std::move(inner), traceFilePath());
}
