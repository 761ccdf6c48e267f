#pragma once
// The write and the read of the station image over a serial link, as the
// transfer window runs them: command bytes, acknowledgements, time-outs,
// gauge values and indicator texts. Runs on any thread; reports through the
// callbacks as it goes and never touches the program state. The read's result
// is applied to the state afterwards, on the window's thread.

#include "common/serial_link.h"
#include "programmer/station/image_streams.h"
#include "programmer/station/station_image.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

struct ProgrammerState;
struct StationProfile;

// Indicator texts.
inline constexpr const char* kIndicatorIdle = "- -";
inline constexpr const char* kIndicatorWriting = "ПР";
inline constexpr const char* kIndicatorReading = "ПП";
inline constexpr const char* kIndicatorTimeOut = "AK";

// An acknowledgement or a general byte of a read may take 200 empty polls of
// 1 ms (plus the one that ends the wait); a record byte of a read 100.
inline constexpr int kAckTimeoutMs = 201;
inline constexpr int kGeneralByteTimeoutMs = 201;
inline constexpr int kRecordByteTimeoutMs = 101;
inline constexpr int kPauseBeforeRecordsMs = 200;

// Before its command goes out an exchange waits for a quiet line: 20 byte
// times (1200 baud, 10 bits a byte) without a byte, what came meanwhile
// discarded. A station still sending the answer of an abandoned read (15 s
// for 99 channels) is waited for up to kQuietLineLimitMs.
inline constexpr int kQuietLineMs = 167;
inline constexpr int kQuietLineLimitMs = 20000;
inline constexpr const char* kStillSendingText = "Станция еще передает прежний ответ, жду…";

// How the last exchange on a line ended. After a clean end (every byte of
// the write acknowledged, every byte of the read received) the station has
// nothing left to say: an exchange reopening the same device soon after, with
// no byte waiting, skips the quiet wait. Anything else waits.
inline constexpr int kCleanReopenMs = 2000;
struct LineHistory {
    QString device;
    bool endedClean = false;
    QElapsedTimer ended;  // since the clean end
};

struct TransferEvents {
    std::function<void(int)> gauge;                 // 0..100
    std::function<void(const QString&)> indicator;  // "- -", "ПР", "ПП", "AK"
    std::function<void()> memoCleared;
    std::function<void(const QString&)> memoLine;
    // A safe write names each of its exchanges as it starts ("Копия станции",
    // "Запись", "Проверка"); gauge and indicator then run anew.
    std::function<void(const QString&)> phase;
    // A word while the exchange waits before it starts (kStillSendingText).
    std::function<void(const QString&)> notice;
};

enum class TransferEnd {
    Done,
    NotOpened,  // the port did not open (message says why)
    TimedOut,   // a missed acknowledgement or byte ("AK"; "- -" for the write's first one)
    Refused,    // the station sent an image outside the data model (message says why)
    Cancelled,  // the program is closing
};

struct WriteResult {
    TransferEnd end = TransferEnd::Done;
    QString message;
    int bytesSent = 0;
    int bytesAcknowledged = 0;
};

struct ReadResult {
    TransferEnd end = TransferEnd::Done;
    QString message;
    // What came, decoded: every general field whose bytes are in (the serial
    // number after 3 bytes, the whole block when sized) and, when complete,
    // every record. IdNumber as the station sent it.
    StationImage image;
    int received = 0;       // bytes received, general block and records
    bool sized = false;     // the general block is in and sound: row count and profile follow
    bool complete = false;  // every record is in and checked
    // The bytes as they came, up to where the read stopped: what is left of
    // a station whose memory the checks refuse.
    QByteArray raw;
};

// The device of a port number; a message when there is none (port 0 asks
// the user to choose one).
Result<QString> linkDeviceForPort(int portNumber);
// The same with the options file's text given.
Result<QString> linkDeviceForPort(int portNumber, const IniDocument& options);

// "Запись данных " after the check passed: 20, 25 general bytes, the records,
// each byte acknowledged. Opens the link on the device and always closes it;
// with a history, reads and updates it.
WriteResult writeImage(SerialLink& link, const QString& device, const StationImage& image,
                       const TransferEvents& events, const std::atomic<bool>* cancel = nullptr,
                       LineHistory* history = nullptr);

// "Чтение данных ": 30, then the station's image as one stream. Opens the
// link on the device and always closes it; with a history, as the write.
ReadResult readImage(SerialLink& link, const QString& device, const TransferEvents& events,
                     const std::atomic<bool>* cancel = nullptr, LineHistory* history = nullptr);

// What the window still has to do after applyReadResult changed the state.
struct ReadApplied {
    bool changed = false;                     // anything was taken into the state
    const StationProfile* profile = nullptr;  // the profile applied (its window steps are due)
    bool complete = false;                    // table decoded: headers, grid, module tick due
};

// Takes a complete read into the state: the image (IdNumber stays), the
// settings lines, the profile of the received BandCode, the decoded table and
// ModuleType. A read that did not finish, or was refused, changes nothing.
ReadApplied applyReadResult(const ReadResult& result, ProgrammerState& state);

// "Чтение прервано: принято N байт из M, план не изменен." for a read that
// stopped short.
QString readShortText(const ReadResult& result);

// The indicator's meaning in words, for the command line.
QString transferEndText(TransferEnd end, bool write);
