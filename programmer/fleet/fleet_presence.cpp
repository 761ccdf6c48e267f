/*
 * Sends a probe byte over a link it owns or borrows and takes whatever byte comes back as a sign
 * of a station.
 */
#include "programmer/fleet/fleet_presence.h"

#include "programmer/link/cancellable_pause.h"
#include "programmer/link/port_search.h"

PresenceProbe::PresenceProbe(QString device)
    : device_(std::move(device)), owned_(makeSerialLink()), link_(owned_.get()) {}

PresenceProbe::PresenceProbe(QString device, SerialLink& link) : device_(std::move(device)), link_(&link) {}

bool PresenceProbe::answers(const std::atomic<bool>* cancel) {
    if (!link_->isOpen()) {
        if (!link_->open(device_, SerialSettings{})) return false;
        if (!transferPause(kSearchSettleMs, cancel)) return false;
    }
    link_->discardInput();
    link_->sendByte(kSearchProbe);
    const bool answered = link_->waitByte(kSearchAnswerWaitMs + 1).has_value();
    link_->sendByte(kSearchClose);
    link_->flush(kSearchAnswerWaitMs);
    // A late answer is dropped here and again before the next probe, so that an old byte is not
    // taken for a new station's answer.
    if (link_->isOpen()) link_->discardInput();
    return answered;
}

void PresenceProbe::close() {
    if (!link_->isOpen()) return;
    link_->discardInput();
    link_->discardOutput();
    link_->close();
}
