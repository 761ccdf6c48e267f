#pragma once
// Ways the virtual station misbehaves on purpose.

#include "common/result.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vstation {

struct Faults {
    bool silent = false;  // takes every byte, answers none
    int stopAfter = -1;   // answers the first N bytes received, then none
    int lateMs = 0;       // every answer starts this much later
    int badImage = -1;    // a read sends an image with this channel count (0 or above 99)
    int dropAfter = -1;   // the line drops when byte N + 1 comes in
    int corrupt = -1;     // a write keeps byte N of its stream (20 is byte 0) with its lowest bit flipped
    // Command bytes this station does not know (older firmware): taken
    // between exchanges without an answer.
    std::vector<std::uint8_t> unknownCommands = {};
    bool operator==(const Faults&) const = default;
};

inline constexpr int kDefaultBadImageCount = 150;

// "silent", "stop-after=N", "late=MS", "bad-image" or "bad-image=COUNT",
// "drop-after=N", "corrupt=N", "unknown=B"; adds to faults. Fails with a reason for anything else.
Result<> addFault(const QString& text, Faults& faults);

}  // namespace vstation
