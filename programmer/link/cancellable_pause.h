#pragma once
// Waits on the transfer thread that a cancel (the program closing) cuts short.

#include <atomic>

bool transferCancelled(const std::atomic<bool>* cancel);
// Sleeps ms in short steps; false when cancel was set before or during the wait.
bool transferPause(int ms, const std::atomic<bool>* cancel);
