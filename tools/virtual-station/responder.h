#pragma once
// One side of the station's link protocols. The virtual station hands every
// byte it receives to the responder that is in the middle of an exchange, or
// else to the first one that accepts the byte as the start of an exchange.

#include <cstdint>
#include <vector>

class IniDocument;

namespace vstation {

struct Reply {
    std::vector<std::uint8_t> bytes;  // sent back in order, paced by the station
    int delayMs = 0;                  // extra wait before the first byte
};

class Responder {
public:
    virtual ~Responder() = default;
    // True when the byte starts an exchange of this side.
    virtual bool accepts(std::uint8_t firstByte) const = 0;
    // True while an exchange of this side is under way.
    virtual bool busy() const = 0;
    virtual Reply onByte(std::uint8_t byte) = 0;
    // The line was opened again, or an exchange was cut off: start afresh.
    virtual void reset() = 0;
    // The station's memory of this side, in and out of the state file.
    virtual void loadState(const IniDocument& state) = 0;
    virtual void saveState(IniDocument& state) const = 0;
};

}  // namespace vstation
