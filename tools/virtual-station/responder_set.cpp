/*
 * Hands each byte to one responder: an unfinished exchange keeps its own, otherwise the responders
 * are asked in the order they were added and the first to accept wins.
 */
#include "responder_set.h"

namespace vstation {

std::optional<Reply> ResponderSet::onByte(std::uint8_t byte) {
    Responder* responder = busy() ? current_ : nullptr;
    if (!responder)
        for (const auto& r : responders_)
            if (r->accepts(byte)) {
                responder = r.get();
                break;
            }
    if (!responder) return std::nullopt;
    current_ = responder;
    return responder->onByte(byte);
}

void ResponderSet::reset() {
    for (const auto& r : responders_) r->reset();
    current_ = nullptr;
}

}  // namespace vstation
