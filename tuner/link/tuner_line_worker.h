#pragma once
// The tuning tool's line thread: it owns the TunerLink (the port is made, used
// and closed there) and runs the window's exchanges one after the other, so
// that the window thread never waits on the line. A job may ask the window
// thread for something and wait for it (a message box the user closes);
// cancel() ends the job under way after its current byte and releases such a
// wait.

#include "tuner/link/tuner_link.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QThread;

namespace tuner {

class TunerLineWorker {
public:
    using Job = std::function<void(TunerLink&)>;

    // `window` receives what the jobs hand back; the link is made with
    // `factory` on the line thread.
    explicit TunerLineWorker(QObject* window, TunerLink::Factory factory = makeSerialLink);
    // Cancels the job under way, drops the rest and waits for the thread; the
    // port is closed there. Nothing more goes to the station.
    ~TunerLineWorker();
    TunerLineWorker(const TunerLineWorker&) = delete;
    TunerLineWorker& operator=(const TunerLineWorker&) = delete;

    // Runs job on the line thread after the jobs posted before it, then
    // `done` on the window's thread.
    void post(Job job, std::function<void()> done = {});
    // The job under way stops before its next byte; jobs posted later run.
    void cancel();

    // From a job: runs `call` on the window's thread and waits until it
    // returned, or until the job is cancelled.
    void callWindowAndWait(std::function<void()> call);
    // From a job: runs `call` on the window's thread; does not wait.
    void tellWindow(std::function<void()> call);

    // For tests, and only while no job runs (the link belongs to the line thread).
    TunerLink& link() { return *link_; }

private:
    struct Entry {
        Job job;
        std::function<void()> done;
        long number = 0;
    };
    void serve();
    bool currentCancelled() const;

    QObject* window_;
    std::unique_ptr<TunerLink> link_;
    QThread* thread_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> jobs_;
    long posted_ = 0;
    long running_ = 0;        // the number of the job under way, 0 between jobs
    long cancelledUpTo_ = 0;  // jobs numbered up to this are cancelled
    bool stopping_ = false;
};

}  // namespace tuner
