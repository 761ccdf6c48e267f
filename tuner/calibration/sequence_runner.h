#pragma once
// Runs a list of link steps over the serial line, with the tool's waits: a
// reply has 250 ms (then the lost-link message box through the callback, and
// the last reply stays), each byte of a multi-byte answer 200 ms.

#include "calibration_sequences.h"

#include <functional>

class SerialLink;

namespace tuner {

struct SequenceResult {
    bool stopped = false;         // a missing reply or a receive time-out ended it early
    bool receiveTimedOut = false;
    int missingReplies = 0;
    std::vector<std::uint8_t> values;  // kept replies and received bytes, in order
};

inline constexpr int kReplyWaitMs = 250;
inline constexpr int kReceiveByteWaitMs = 200;

class SequenceRunner {
public:
    // onMissingReply runs for every reply that does not come (the window shows
    // "Связь со станцией прервалась. Предыдущая команда не выполнена.").
    explicit SequenceRunner(SerialLink& link, std::function<void()> onMissingReply = {});

    SequenceResult run(std::span<const LinkStep> steps);

    std::uint8_t lastReply() const { return lastReply_; }
    void setLastReply(std::uint8_t value) { lastReply_ = value; }

private:
    SerialLink& link_;
    std::function<void()> onMissingReply_;
    std::uint8_t lastReply_ = 0;
};

}  // namespace tuner
