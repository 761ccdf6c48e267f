#pragma once
// The tuning tool's side of the serial line: port set-up, the probe, the
// reply wait and the command sequences. Every wait has its deadline; nothing
// here shows anything: a reply that does not come is handed to the
// reply-lost handler (the window shows its message box there). The waits
// block the calling thread: the window runs them on its line thread.

#include "tuner/link/link_commands.h"

#include "common/result.h"
#include "common/serial_link.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tuner {

inline const QString kLinkLostMessage =
    QStringLiteral("Связь со станцией прервалась. Предыдущая команда не выполнена.");

class TunerLink {
public:
    using Factory = std::function<std::unique_ptr<SerialLink>()>;
    explicit TunerLink(Factory factory = makeSerialLink);
    ~TunerLink();
    TunerLink(const TunerLink&) = delete;
    TunerLink& operator=(const TunerLink&) = delete;

    void setReplyLostHandler(std::function<void()> handler) { replyLost_ = std::move(handler); }
    const std::function<void()>& replyLostHandler() const { return replyLost_; }
    // Asked before every byte of a sequence and during its rests: true ends
    // the sequence there ("Отключиться" in the middle of a block write). The
    // byte already sent still gets its reply wait.
    void setCancelCheck(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }
    bool cancelled() const { return cancelled_ && cancelled_(); }
    // Called once by a sequence or command that finds the line gone.
    void setLineLostHandler(std::function<void()> handler) { lineLost_ = std::move(handler); }

    // Creates the port object on first use; the settings apply at each open.
    void SetUpPort();
    // Closes the port if open, then opens the device of COM`portNumber`.
    ::Result<> OpenPort(int portNumber);
    bool isOpen() const;
    void closePort();
    // The port was open and is closed now without anyone asking: the station
    // hung up or the cable was pulled (the serial layer closes the port then).
    bool lineLost() const;

    // Drops what waits in both directions, so that the next byte read is an
    // answer to what is sent next and not a late one to an earlier command.
    void discardPending();
    // Sends 250 and waits up to 350 ms for any byte.
    bool probe();
    // Sends 200, rests 100 ms, closes the port. Nothing is awaited.
    void disconnect();
    // One front-panel byte, then 200 ms rest; nothing is awaited. False when
    // the line is gone.
    bool sendControl(ControlCommand command);

    // After a wait that timed out, first drops whatever still comes in until
    // the line has been quiet for kLineQuietMs: a late answer to the byte
    // before is no reply to this one.
    bool sendByte(std::uint8_t byte);
    // One byte within 250 ms into LastReply; false (and the reply-lost
    // handler) when none came, LastReply then keeps its old value.
    bool AwaitReply();
    std::uint8_t LastReply() const { return lastReply_; }
    bool replyFlag() const { return replyFlag_; }
    // Up to `count` bytes, each within 200 ms of the one before.
    QByteArray receiveBytes(int count);
    // Rests ms; a cancel cuts the rest short.
    void pause(int ms);
    // One byte within timeoutMs, or nothing (time-out or a broken line).
    std::optional<std::uint8_t> waitByte(int timeoutMs);

    struct Result {
        bool completed = false;             // every step ran
        std::vector<std::uint8_t> replies;  // LastReply after each reply step reached
        std::vector<bool> replied;          // whether that reply came
        QByteArray received;                // bytes of the Receive steps
        int missingReplies = 0;
        bool lineLost = false;   // the line went away: stopped at the first failure
        bool cancelled = false;  // stopped by the cancel check before a byte
    };
    // Whether a missing reply (counted from 0) ends the sequence.
    using StopRule = std::function<bool(int replyIndex)>;
    static bool stopAtFirstMissing(int) { return true; }
    static bool neverStop(int) { return false; }

    // Starts with discardPending(). A Receive step that times out always ends
    // the sequence; so does a missing reply on a line that is gone, whatever
    // stopOnMissing says (one message, not one for every step left).
    Result run(const LinkSequence& sequence, std::span<const std::uint8_t> arguments,
               const StopRule& stopOnMissing);

private:
    Factory factory_;
    std::unique_ptr<SerialLink> port_;
    std::function<void()> replyLost_;
    std::function<bool()> cancelled_;
    std::function<void()> lineLost_;
    bool opened_ = false;  // opened by OpenPort and not closed by us since
    std::uint8_t lastReply_ = 0;
    bool replyFlag_ = false;
    bool settleBeforeSending_ = false;  // a wait timed out since the last byte went out
};

}  // namespace tuner
