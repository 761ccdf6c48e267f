#pragma once
// The station's sides together: a received byte goes to the side in the middle
// of an exchange, or else to the first side that takes it as the start of one.

#include "responder.h"

#include <memory>
#include <optional>
#include <vector>

namespace vstation {

class ResponderSet {
public:
    void add(std::unique_ptr<Responder> responder) { responders_.push_back(std::move(responder)); }

    // The answer of the side that took the byte; nothing when no side did.
    std::optional<Reply> onByte(std::uint8_t byte);
    // True while a side is in the middle of an exchange.
    bool busy() const { return current_ && current_->busy(); }
    // Every side starts afresh.
    void reset();

    std::vector<std::unique_ptr<Responder>>& all() { return responders_; }
    const std::vector<std::unique_ptr<Responder>>& all() const { return responders_; }

private:
    std::vector<std::unique_ptr<Responder>> responders_;
    Responder* current_ = nullptr;
};

}  // namespace vstation
