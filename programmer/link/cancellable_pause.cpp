/*
 * Splits a wait into sleeps of at most 20 ms, testing the cancel flag before each; 50 ms becomes
 * 20, 20 and 10.
 */
#include "programmer/link/cancellable_pause.h"

#include <QThread>
#include <algorithm>

bool transferCancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

bool transferPause(int ms, const std::atomic<bool>* cancel) {
    for (int left = ms; left > 0; left -= 20) {
        if (transferCancelled(cancel)) return false;
        QThread::msleep(static_cast<unsigned long>(std::min(left, 20)));
    }
    return !transferCancelled(cancel);
}
