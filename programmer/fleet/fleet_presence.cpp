#include "programmer/fleet/fleet_presence.h"

#include "programmer/link/cancellable_pause.h"
#include "programmer/link/port_search.h"

bool stationAnswers(SerialLink& link, const QString& device, const std::atomic<bool>* cancel) {
    if (!link.open(device, SerialSettings{})) return false;
    bool answered = false;
    if (transferPause(kSearchSettleMs, cancel)) {
        link.discardInput();
        link.sendByte(kSearchProbe);
        answered = link.waitByte(kSearchAnswerWaitMs + 1).has_value();
        link.sendByte(kSearchClose);
        link.flush(kSearchAnswerWaitMs);
    }
    if (link.isOpen()) {
        link.discardInput();
        link.discardOutput();
    }
    link.close();
    return answered;
}
