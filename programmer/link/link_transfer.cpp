/*
 * Carries out the two exchanges with a station over a serial link and words their results. Both
 * open the port, make sure nothing is still arriving, and then run byte by byte: writeImage waits
 * for an answer after each byte sent, readImage sends one command and checks what comes in as it
 * grows. LineHistory passes between exchanges: it is marked unclean when one starts and clean only
 * when it runs to the end, and a recent clean end on the same device can spare the next one the
 * quiet wait. applyReadResult moves a complete read into the program's state.
 */
#include "programmer/link/link_transfer.h"

#include "common/ini_document.h"
#include "common/options_file.h"

#include "common/number_text.h"
#include "programmer/link/cancellable_pause.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/plan/station_read.h"
#include "programmer/plan/station_texts.h"
#include "programmer/station/image_checks.h"
#include "programmer/station/station_profile.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <span>

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Calls that tolerate missing callbacks.
struct Report {
    const TransferEvents& e;
    void gauge(int v) const {
        if (e.gauge) e.gauge(std::clamp(v, 0, 100));
    }
    void indicator(const char* t) const {
        if (e.indicator) e.indicator(text(t));
    }
    void memoCleared() const {
        if (e.memoCleared) e.memoCleared();
    }
    void memoLine(const QString& line) const {
        if (e.memoLine) e.memoLine(line);
    }
};

// Waits until the line has been quiet for kQuietLineMs, discarding what
// came; says so once when something did. False (with `end` set) when the
// line would not fall quiet or the exchange was cancelled meanwhile.
bool waitForQuietLine(SerialLink& link, const TransferEvents& events, const std::atomic<bool>* cancel,
                      TransferEnd& end, QString& message) {
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    // Each byte starts a new window, so only a full kQuietLineMs without one ends the loop. Cancel
    // and the time limit are looked at only after a byte came, as a silent line leaves within one
    // window.
    while (link.waitByte(kQuietLineMs)) {
        link.discardInput();
        if (transferCancelled(cancel)) {
            end = TransferEnd::Cancelled;
            return false;
        }
        if (!told && events.notice) events.notice(text(kStillSendingText));
        told = true;
        if (waited.elapsed() > kQuietLineLimitMs) {
            end = TransferEnd::TimedOut;
            message = QStringLiteral("Линия не затихла за %1 с: станция все еще передает, обмен не начат.")
                          .arg(kQuietLineLimitMs / 1000);
            return false;
        }
    }
    // waitByte comes back empty for a broken link too, which would otherwise pass for silence.
    if (!link.isOpen()) {  // the line broke while it was waited for
        end = TransferEnd::TimedOut;
        message = link.error();
        return false;
    }
    link.discardInput();
    return true;
}

// True when the line may skip the quiet wait: see LineHistory.
bool quietSinceCleanEnd(SerialLink& link, const QString& device, const LineHistory* history) {
    // A missing history, another device or an exchange that broke off means the full wait.
    if (!history || !history->endedClean || history->device != device) return false;
    if (!history->ended.isValid() || history->ended.elapsed() > kCleanReopenMs) return false;
    return !link.byteWaiting();
}

// Before the exchange: nothing is known of it until it ends clean.
void startHistory(LineHistory* history, const QString& device) {
    if (!history) return;
    history->device = device;
    history->endedClean = false;
}

void endHistoryClean(LineHistory* history) {
    if (!history) return;
    history->endedClean = true;
    history->ended.start();
}

void endLink(SerialLink& link) {
    if (link.isOpen()) {
        link.discardInput();
        link.discardOutput();
    }
    link.close();
}

}  // namespace

Result<QString> linkDeviceForPort(int portNumber) {
    // The options document is fetched only for numbers from 1 up; smaller ones get an empty one.
    return portNumber < 1 ? linkDeviceForPort(portNumber, IniDocument())
                          : linkDeviceForPort(portNumber, OptionsFile().document());
}

Result<QString> linkDeviceForPort(int portNumber, const IniDocument& options) {
    if (portNumber == 0)
        return Failure{QStringLiteral(
            "Порт не выбран. Выберите разъем (COM1 или COM2) или найдите станцию кнопкой \"USB\".")};
    const QString device = devicePathForPort(portNumber, options);
    if (device.isEmpty())
        return Failure{
            QStringLiteral("Порт COM%1 не найден: в системе нет такого последовательного устройства.")
                .arg(portNumber)};
    return device;
}

WriteResult writeImage(SerialLink& link, const QString& device, const StationImage& image,
                       const TransferEvents& events, const std::atomic<bool>* cancel, LineHistory* history) {
    const Report report{events};
    WriteResult result;
    if (!link.open(device, SerialSettings{})) {
        result.end = TransferEnd::NotOpened;
        result.message = link.error();
        return result;
    }
    report.indicator(kIndicatorWriting);
    report.gauge(0);
    const bool quiet = quietSinceCleanEnd(link, device, history);
    // The order matters: startHistory clears endedClean, so the history has to be consulted first.
    // Every early return below then leaves it cleared, and the next exchange waits for quiet.
    startHistory(history, device);
    if (!quiet && !waitForQuietLine(link, events, cancel, result.end, result.message)) {
        endLink(link);
        if (result.end == TransferEnd::TimedOut) report.indicator(kIndicatorIdle);
        return result;
    }

    // AwaitAck after each byte; false ends the write with the port closed.
    auto sendAcknowledged = [&](std::uint8_t byte) {
        // Tested before sending, so a cancel stops between bytes and any byte already sent has
        // been answered.
        if (transferCancelled(cancel)) {
            result.end = TransferEnd::Cancelled;
            return false;
        }
        link.sendByte(byte);
        ++result.bytesSent;
        // Any byte counts as the answer; its value is not looked at. After a timeout bytesSent is
        // one more than bytesAcknowledged.
        if (link.waitByte(kAckTimeoutMs)) {
            ++result.bytesAcknowledged;
            return true;
        }
        result.end = TransferEnd::TimedOut;
        if (!link.isOpen()) result.message = link.error();
        report.indicator(kIndicatorTimeOut);
        return false;
    };
    auto fail = [&] {
        endLink(link);
        return result;
    };

    if (!sendAcknowledged(kWriteCommand)) {
        // A station silent at the command itself ends with the idle indicator; a timeout on a
        // later byte leaves the time-out text standing.
        if (result.end == TransferEnd::TimedOut) report.indicator(kIndicatorIdle);
        return fail();
    }
    const std::vector<std::uint8_t> stream = writeStream(image);
    // Gauge after the first 5, the 10 tones and the last 10 general bytes.
    static constexpr struct {
        int end;
        int gauge;
    } kGeneralSteps[] = {{5, 33}, {15, 66}, {25, 100}};
    // stream[0] is the slot of the command byte, so the steps cover indexes 1 to 5, 6 to 15 and 16
    // to 25, and the records start at 26.
    int position = 1;  // the command byte is out
    for (const auto& step : kGeneralSteps) {
        for (; position < 1 + step.end; ++position)
            if (!sendAcknowledged(stream[static_cast<std::size_t>(position)])) return fail();
        report.gauge(step.gauge);
    }
    if (!transferPause(kPauseBeforeRecordsMs, cancel)) {
        result.end = TransferEnd::Cancelled;
        return fail();
    }
    report.gauge(0);

    const int count = usedRecordCount(image);
    // With no records the loop below does not run and the division is avoided. Three records show
    // 33, 67 and 100.
    const double step = count > 0 ? 100.0 / count : 0.0;
    for (int j = 1; j <= count; ++j) {
        for (const int end = position + kRecordSize; position < end; ++position)
            if (!sendAcknowledged(stream[static_cast<std::size_t>(position)])) return fail();
        report.gauge(static_cast<int>(roundHalfEven(j * step)));
    }
    report.gauge(100);
    endLink(link);
    // Reached only when every byte was answered; the clean period counts from the closed port.
    endHistoryClean(history);
    report.indicator(kIndicatorIdle);
    return result;
}

ReadResult readImage(SerialLink& link, const QString& device, const TransferEvents& events,
                     const std::atomic<bool>* cancel, LineHistory* history) {
    const Report report{events};
    ReadResult result;
    report.indicator(kIndicatorReading);
    if (!link.open(device, SerialSettings{})) {
        result.end = TransferEnd::NotOpened;
        result.message = link.error();
        return result;
    }
    const bool quiet = quietSinceCleanEnd(link, device, history);
    startHistory(history, device);
    if (!quiet) {
        TransferEnd end = TransferEnd::Done;
        QString message;
        if (!waitForQuietLine(link, events, cancel, end, message)) {
            result.end = end;
            result.message = message;
            endLink(link);
            report.indicator(kIndicatorIdle);
            return result;
        }
    }
    link.discardOutput();
    link.sendByte(kReadCommand);

    auto addLine = [&](const QString& line) { report.memoLine(line); };
    report.memoCleared();
    // The gauge runs down during a read, from 100 to 0.
    report.gauge(100);
    addLine(text(kSettingsHeader));

    // Everything received, general block first; the result holds it decoded.
    std::vector<std::uint8_t> stream;
    stream.reserve(static_cast<std::size_t>(readStreamSize(kMaxChannels)));
    // Closes a read that fell short: raw keeps every byte received, image gets just the fields of
    // the general block that arrived, and complete stays false. first() must not ask for more than
    // the span holds, hence the min.
    auto stop = [&](TransferEnd end, const QString& message = {}) {
        result.end = end;
        result.message = message;
        result.received = static_cast<int>(stream.size());
        result.raw = QByteArray(reinterpret_cast<const char*>(stream.data()), result.received);
        storeReadFields(std::span(stream).first(std::min<std::size_t>(stream.size(), kReadGeneralSize)),
                        result.image);
        if (end == TransferEnd::TimedOut) report.indicator(kIndicatorTimeOut);
        endLink(link);
        if (end == TransferEnd::Refused) report.indicator(kIndicatorIdle);
        return result;
    };
    // Gives the reason for stopping, or an empty optional when a byte was stored, so callers read
    // a value as failure.
    auto receive = [&](int timeoutMs) {
        if (transferCancelled(cancel)) return std::optional<TransferEnd>(TransferEnd::Cancelled);
        const auto byte = link.waitByte(timeoutMs);
        if (!byte) {
            if (!link.isOpen()) result.message = link.error();
            return std::optional<TransferEnd>(TransferEnd::TimedOut);
        }
        stream.push_back(*byte);
        return std::optional<TransferEnd>();
    };
    // end is a total stream length, not a count of bytes to add, so repeated calls with rising
    // limits fetch only what is missing.
    auto receiveGeneralUpTo = [&](int end) -> std::optional<TransferEnd> {
        while (static_cast<int>(stream.size()) < end)
            if (auto failed = receive(kGeneralByteTimeoutMs)) return failed;
        return std::nullopt;
    };
    // Passes on the link error that receive stored; stop would otherwise replace it with its empty
    // default.
    auto timedOut = [&](TransferEnd end) { return stop(end, result.message); };

    // Serial number, the five bytes up to SpecialChannelIndex, IdNumber.
    if (auto failed = receiveGeneralUpTo(readpos::Tones)) return timedOut(*failed);
    StationImage received;
    storeReadFields(stream, received);
    // Checked as soon as the bytes before the tones are in, so a bad block is refused without
    // waiting for tones and records.
    if (auto checked = validateReadGeneral(received); !checked)
        return stop(TransferEnd::Refused, checked.error());
    addLine(serialNumberLine(received.SerialNumber));
    addLine(idNumberLine(stream[readpos::IdHigh], stream[readpos::IdLow]));
    for (int n = 1; n <= 10; ++n) {
        // The limit grows by one a pass, so stream.back() is tone n.
        if (auto failed = receiveGeneralUpTo(readpos::Tones + n)) return timedOut(*failed);
        addLine(toneLine(n, stream.back()));
    }
    if (auto failed = receiveGeneralUpTo(kReadGeneralSize)) return timedOut(*failed);
    storeReadFields(stream, received);
    for (const QString& line : settingsTailLines(received)) addLine(line);
    // Stays true if a record later times out or the read is cancelled, but is cleared when a
    // record is refused.
    result.sized = true;

    const int count = received.ChannelCount;
    // The rounded steps need not add up to 100: six channels give 17 each, 102 in all, and the
    // gauge's clamp holds the last at 0; seven give 14 and end at 2 until the final gauge(0). The
    // count must have passed validateReadGeneral, as it divides here and indexes Channels below.
    const int step = static_cast<int>(roundHalfEven(100.0 / count));
    int gauge = 100;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < kRecordSize; ++k)
            if (auto failed = receive(kRecordByteTimeoutMs)) return timedOut(*failed);
        ChannelRecord& record = received.Channels[static_cast<std::size_t>(i)];
        std::copy_n(stream.end() - kRecordSize, kRecordSize, record.begin());
        if (auto checked = validateChannelRecord(record, received.DcsPolarity, i); !checked) {
            result.sized = false;
            return stop(TransferEnd::Refused, checked.error());
        }
        gauge -= step;
        report.gauge(gauge);
    }
    addLine(specialChannelLine(received));
    endLink(link);
    endHistoryClean(history);
    report.gauge(0);
    report.indicator(kIndicatorIdle);
    // Until here the channels live only in received; the result gets the whole image, and
    // complete, once the last record has passed.
    result.image = received;
    result.received = static_cast<int>(stream.size());
    result.raw = QByteArray(reinterpret_cast<const char*>(stream.data()), result.received);
    result.complete = true;
    return result;
}

ReadApplied applyReadResult(const ReadResult& result, ProgrammerState& state) {
    ReadApplied applied;
    // Only a whole image that passed the checks becomes the plan: a read that
    // stopped short leaves table, settings, profile, module and image alone.
    if (result.end != TransferEnd::Done || !result.complete) return applied;
    applyStationRead(result.image, state);
    applied.changed = applied.complete = true;
    // Looked up after applyStationRead, so that it sees the band code of the new plan.
    applied.profile = profileForBandCode(state.BandCode);
    return applied;
}

QString readShortText(const ReadResult& result) {
    const int received = result.received;
    QString expected;
    // The count byte sits at index ChannelCount, so it has arrived only when more bytes than that
    // were received; before, the general block's size is the known minimum.
    if (received > readpos::ChannelCount)
        expected = QString::number(readStreamSize(result.image.ChannelCount));
    else
        expected = QStringLiteral("не менее %1").arg(kReadGeneralSize);
    return QStringLiteral("Чтение прервано: принято %1 байт из %2, план не изменен.")
        .arg(received)
        .arg(expected);
}

QString transferEndText(TransferEnd end, bool write) {
    switch (end) {
        case TransferEnd::Done:
            return write ? QStringLiteral("записано") : QStringLiteral("прочитано");
        case TransferEnd::NotOpened:
            return QStringLiteral("порт не открыт");
        case TransferEnd::TimedOut:
            return write ? QStringLiteral("станция не подтвердила байт (AK): запись прервана")
                         : QStringLiteral("станция не передала очередной байт (AK): чтение прервано");
        case TransferEnd::Refused:
            return QStringLiteral("данные станции отвергнуты");
        case TransferEnd::Cancelled:
            return QStringLiteral("прервано");
    }
    return {};
}
