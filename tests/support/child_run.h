#pragma once
// A piece of a test run in a forked child: to measure its peak memory alone,
// or to run it as an ordinary user (nobody) when the tests run as root, where
// the permissions of a folder would not bind.

#include <functional>

struct ChildRun {
    int status = -1;        // the child's exit status; -1 when it did not end normally
    long peakMemoryKb = 0;  // its maximum resident size
};

// `work` returns the child's exit status; its output goes to stderr.
ChildRun runInChild(const std::function<int()>& work, bool asOrdinaryUser = false);
