#pragma once
// Counts the serial exchanges under way. A message box shown in the middle of
// an exchange runs the event loop, and a read-back tick must not start sending
// into someone else's sequence then.

namespace tuner {

class BusyScope {
public:
    explicit BusyScope(int& counter) : counter_(counter) { ++counter_; }
    ~BusyScope() { --counter_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& counter_;
};

}  // namespace tuner
