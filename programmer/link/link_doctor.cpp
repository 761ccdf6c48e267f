/*
 * Times one probe byte against a station and turns the findings into report lines. probeStation
 * opens the device, notes its latency timer on both sides of the open, sends the probe and waits
 * for one byte; describeLinks appends those facts to the device report and counts a failed open or
 * a missing answer into the problems its verdict is drawn from.
 */
#include "programmer/link/link_doctor.h"
#include "common/options_file.h"

#include "common/serial_link.h"
#include "programmer/link/port_search.h"

#include <QElapsedTimer>
#include <QThread>

ProbeFacts probeStation(const QString& device, const DoctorRoots& roots) {
    ProbeFacts p;
    p.device = device;
    // Has to be read before the open, whose low-latency request may change the value.
    const SerialDeviceFacts before = examineDevice(device, roots);
    p.latencyBeforeMs = before.latencyTimerMs;
    const auto link = makeSerialLink();
    p.opened = link->open(device, SerialSettings{});
    if (!p.opened) {
        // latencyAfterMs stays empty on this path, and describeLinks prints only the error.
        p.openError = link->error();
        return p;
    }
    p.latencyAfterMs = examineDevice(device, roots).latencyTimerMs;
    QThread::msleep(kSearchSettleMs);
    // Drops bytes that came during the pause, which would otherwise pass for the answer.
    link->discardInput();
    // The search reads after a fixed pause, so it cannot tell when the answer
    // came; here the first byte is awaited within the same time the search
    // allows (its pause and its read of one byte).
    QElapsedTimer clock;
    link->sendByte(kSearchProbe);
    // Started once sendByte has returned, so replyMs leaves out the time spent in that call;
    // without an answer it holds the time waited in vain.
    clock.start();
    const auto answer = link->waitByte(2 * kSearchAnswerWaitMs + 1);
    p.replyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (answer) {
        p.answered = true;
        p.answerByte = *answer;
    }
    link->sendByte(kSearchClose);
    link->flush(100);
    link->close();
    return p;
}

DoctorReport describeLinks(const DoctorFacts& facts, const std::optional<ProbeFacts>& probe) {
    DoctorReport r = describeSerialDevices(facts);
    if (probe) {
        r.lines << QString()
                << QStringLiteral("Проверка станции на %1 (обмен кнопки \"USB\": 175, ответ, 5):")
                       .arg(probe->device);
        if (!probe->opened) {
            r.lines << QStringLiteral("  ! порт не открылся: ") + probe->openError;
            ++r.problems;
        } else {
            if (probe->answered)
                r.lines << QStringLiteral("  станция ответила (байт %1) через %2 мс.")
                               .arg(probe->answerByte)
                               .arg(QString::number(probe->replyMs, 'f', 1)
                                        .replace(QLatin1Char('.'), QLatin1Char(',')));
            else {
                r.lines << QStringLiteral(
                               "  ! станция не ответила за %1 мс: проверьте питание станции, кабель и "
                               "номер порта (другой COMn из списка выше).")
                               .arg(2 * kSearchAnswerWaitMs + 1);
                ++r.problems;
            }
            // Needs both readings; the verdict on the request looks at the later one alone, so a
            // timer that was already low counts as accepted.
            if (probe->latencyBeforeMs && probe->latencyAfterMs)
                r.lines << QStringLiteral(
                               "  latency_timer: %1 мс до открытия, %2 мс после запроса малой задержки (%3).")
                               .arg(*probe->latencyBeforeMs)
                               .arg(*probe->latencyAfterMs)
                               .arg(*probe->latencyAfterMs <= kFastLatencyMs
                                        ? QStringLiteral("запрос сработал")
                                        : QStringLiteral("драйвер его не принял"));
        }
    }

    r.lines << QString() << doctorVerdict(r.problems);
    return r;
}
