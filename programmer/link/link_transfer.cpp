#include "programmer/link/link_transfer.h"

#include "common/number_text.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/link/cancellable_pause.h"
#include "programmer/plan/station_read.h"
#include "programmer/plan/station_texts.h"
#include "programmer/station/image_checks.h"
#include "programmer/station/station_profile.h"

#include <algorithm>
#include <optional>
#include <span>

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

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

void endLink(SerialLink& link) {
    if (link.isOpen()) {
        link.discardInput();
        link.discardOutput();
    }
    link.close();
}

}  // namespace

QString linkDeviceForPort(int portNumber, QString* error) {
    if (portNumber == 0) {
        if (error)
            *error = QStringLiteral("Порт не выбран. Выберите разъем (COM1 или COM2) или найдите станцию кнопкой \"USB\".");
        return {};
    }
    const QString device = devicePathForPort(portNumber);
    if (device.isEmpty() && error)
        *error = QStringLiteral("Порт COM%1 не найден: в системе нет такого последовательного устройства.").arg(portNumber);
    return device;
}

WriteResult writeImage(SerialLink& link, const QString& device, const StationImage& image,
                       const TransferEvents& events, const std::atomic<bool>* cancel) {
    const Report report{events};
    WriteResult result;
    if (!link.open(device, SerialSettings{})) {
        result.end = TransferEnd::NotOpened;
        result.message = link.error();
        return result;
    }
    report.indicator(kIndicatorWriting);
    report.gauge(0);

    // AwaitAck after each byte; false ends the write with the port closed.
    auto sendAcknowledged = [&](std::uint8_t byte) {
        if (transferCancelled(cancel)) {
            result.end = TransferEnd::Cancelled;
            return false;
        }
        link.sendByte(byte);
        ++result.bytesSent;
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
        if (result.end == TransferEnd::TimedOut) report.indicator(kIndicatorIdle);
        return fail();
    }
    const std::vector<std::uint8_t> general = writeGeneralBytes(image);
    // Gauge after the first 5, the 10 tones and the last 10 general bytes.
    static constexpr struct {
        int end;
        int gauge;
    } kGeneralSteps[] = {{5, 33}, {15, 66}, {25, 100}};
    int position = 0;
    for (const auto& step : kGeneralSteps) {
        for (; position < step.end; ++position)
            if (!sendAcknowledged(general[static_cast<std::size_t>(position)])) return fail();
        report.gauge(step.gauge);
    }
    if (!transferPause(kPauseBeforeRecordsMs, cancel)) {
        result.end = TransferEnd::Cancelled;
        return fail();
    }
    report.gauge(0);

    const int count = usedRecordCount(image);
    const double step = count > 0 ? 100.0 / count : 0.0;
    for (int j = 1; j <= count; ++j) {
        for (const std::uint8_t byte : image.Channels[static_cast<std::size_t>(j - 1)])
            if (!sendAcknowledged(byte)) return fail();
        report.gauge(static_cast<int>(roundHalfEven(j * step)));
    }
    report.gauge(100);
    endLink(link);
    report.indicator(kIndicatorIdle);
    return result;
}

ReadResult readImage(SerialLink& link, const QString& device, const TransferEvents& events,
                     const std::atomic<bool>* cancel) {
    const Report report{events};
    ReadResult result;
    report.indicator(kIndicatorReading);
    if (!link.open(device, SerialSettings{})) {
        result.end = TransferEnd::NotOpened;
        result.message = link.error();
        return result;
    }
    link.discardInput();
    link.discardOutput();
    link.sendByte(kReadCommand);

    auto addLine = [&](const QString& line) {
        report.memoLine(line);
    };
    report.memoCleared();
    report.gauge(100);
    addLine(text(kSettingsHeader));

    auto stop = [&](TransferEnd end, const QString& message = {}) {
        result.end = end;
        result.message = message;
        if (end == TransferEnd::TimedOut) report.indicator(kIndicatorTimeOut);
        endLink(link);
        if (end == TransferEnd::Refused) report.indicator(kIndicatorIdle);
        return result;
    };
    auto receive = [&](std::vector<std::uint8_t>& into, int timeoutMs) {
        if (transferCancelled(cancel)) return std::optional<TransferEnd>(TransferEnd::Cancelled);
        const auto byte = link.waitByte(timeoutMs);
        if (!byte) {
            if (!link.isOpen()) result.message = link.error();
            return std::optional<TransferEnd>(TransferEnd::TimedOut);
        }
        into.push_back(*byte);
        return std::optional<TransferEnd>();
    };
    auto receiveGeneralUpTo = [&](int end) -> std::optional<TransferEnd> {
        while (static_cast<int>(result.general.size()) < end)
            if (auto failed = receive(result.general, kGeneralByteTimeoutMs)) return failed;
        return std::nullopt;
    };
    auto timedOut = [&](TransferEnd end) { return stop(end, result.message); };

    // Serial number, the five bytes up to SpecialChannelIndex, IdNumber.
    if (auto failed = receiveGeneralUpTo(readpos::Tones)) return timedOut(*failed);
    StationImage probe;
    probe.ChannelCount = result.general[readpos::ChannelCount];
    probe.SpecialChannelIndex = result.general[readpos::SpecialChannelIndex];
    if (auto fault = validateReadGeneral(probe)) return stop(TransferEnd::Refused, *fault);
    const auto& g = result.general;
    addLine(serialNumberLine({g[0], g[1], g[2]}));
    addLine(idNumberLine(g[readpos::IdHigh], g[readpos::IdLow]));
    for (int n = 1; n <= 10; ++n) {
        if (auto failed = receiveGeneralUpTo(readpos::Tones + n)) return timedOut(*failed);
        addLine(toneLine(n, result.general.back()));
    }
    if (auto failed = receiveGeneralUpTo(kReadGeneralSize)) return timedOut(*failed);
    StationImage received;
    storeReadGeneral(std::span<const std::uint8_t, kReadGeneralSize>(result.general.data(), kReadGeneralSize), received);
    for (const QString& line : settingsTailLines(received)) addLine(line);
    result.sized = true;

    const int count = received.ChannelCount;
    const int step = static_cast<int>(roundHalfEven(100.0 / count));
    int gauge = 100;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < kRecordSize; ++k)
            if (auto failed = receive(result.recordBytes, kRecordByteTimeoutMs)) return timedOut(*failed);
        ChannelRecord record{};
        std::copy_n(result.recordBytes.end() - kRecordSize, kRecordSize, record.begin());
        if (auto fault = validateChannelRecord(record, received.DcsPolarity, i)) {
            result.sized = false;
            return stop(TransferEnd::Refused, *fault);
        }
        received.Channels[static_cast<std::size_t>(i)] = record;
        gauge -= step;
        report.gauge(gauge);
    }
    addLine(specialChannelLine(received));
    endLink(link);
    report.gauge(0);
    report.indicator(kIndicatorIdle);
    result.complete = true;
    return result;
}

ReadApplied applyReadResult(const ReadResult& result, ProgrammerState& state) {
    ReadApplied applied;
    // Only a whole image that passed the checks becomes the plan: a read that
    // stopped short leaves table, settings, profile, module and image alone.
    if (result.end != TransferEnd::Done || !result.complete) return applied;
    std::vector<std::uint8_t> stream = result.general;
    stream.insert(stream.end(), result.recordBytes.begin(), result.recordBytes.end());
    if (!decodeReadStream(stream, state)) return applied;  // refused while received: cannot happen
    applied.changed = applied.complete = true;
    applied.profile = profileForBandCode(state.BandCode);
    return applied;
}

QString readShortText(const ReadResult& result) {
    const int received = static_cast<int>(result.general.size() + result.recordBytes.size());
    QString expected;
    if (result.general.size() > static_cast<std::size_t>(readpos::ChannelCount))
        expected = QString::number(readStreamSize(result.general[readpos::ChannelCount]));
    else
        expected = QStringLiteral("не менее %1").arg(kReadGeneralSize);
    return QStringLiteral("Чтение прервано: принято %1 байт из %2, план не изменен.").arg(received).arg(expected);
}

QString transferEndText(TransferEnd end, bool write) {
    switch (end) {
    case TransferEnd::Done: return write ? QStringLiteral("записано") : QStringLiteral("прочитано");
    case TransferEnd::NotOpened: return QStringLiteral("порт не открыт");
    case TransferEnd::TimedOut:
        return write ? QStringLiteral("станция не подтвердила байт (AK): запись прервана")
                     : QStringLiteral("станция не передала очередной байт (AK): чтение прервано");
    case TransferEnd::Refused: return QStringLiteral("данные станции отвергнуты");
    case TransferEnd::Cancelled: return QStringLiteral("прервано");
    }
    return {};
}
