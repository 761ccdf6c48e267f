/*
 * Runs posted jobs one at a time on a thread of its own and hands results back as queued calls to
 * the window's thread. One mutex guards the queue, the job numbers and the stop flag; it is free
 * while a job runs, so post() and cancel() get through. Cancelling works by number: the link keeps
 * asking whether the running job lies at or below the cancelled mark.
 */
#include "tuner/link/tuner_line_worker.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <chrono>

namespace tuner {
namespace {
// A wait for the window looks at the cancel this often.
constexpr auto kCancelLook = std::chrono::milliseconds(10);
}  // namespace

TunerLineWorker::TunerLineWorker(QObject* window, TunerLink::Factory factory)
    : window_(window), link_(std::make_unique<TunerLink>(std::move(factory))) {
    // Set before the thread starts, so no job can run without it.
    link_->setCancelCheck([this] { return currentCancelled(); });
    thread_ = QThread::create([this] { serve(); });
    thread_->setObjectName(QStringLiteral("tuner line"));
    thread_->start();
}

TunerLineWorker::~TunerLineWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancelledUpTo_ = posted_;
        jobs_.clear();
    }
    wake_.notify_all();
    thread_->wait();
    delete thread_;
}

void TunerLineWorker::post(Job job, std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(job), std::move(done), ++posted_});
    }
    wake_.notify_all();
}

void TunerLineWorker::cancel() {
    std::lock_guard lock(mutex_);
    // Between jobs running_ is 0 and the mark stays put. With job 3 running and 5 posted the mark
    // becomes 3, and jobs 4 and 5 still run.
    cancelledUpTo_ = std::max(cancelledUpTo_, running_);
}

bool TunerLineWorker::currentCancelled() const {
    std::lock_guard lock(mutex_);
    return stopping_ || (running_ != 0 && running_ <= cancelledUpTo_);
}

void TunerLineWorker::callWindowAndWait(std::function<void()> call) {
    struct Handshake {
        std::mutex mutex;
        std::condition_variable returned;
        bool done = false;
    };
    // Shared ownership, because a cancelled wait returns first and the queued call may still run
    // later and lock this mutex.
    auto handshake = std::make_shared<Handshake>();
    QMetaObject::invokeMethod(
        window_,
        [call = std::move(call), handshake] {
            call();
            std::lock_guard lock(handshake->mutex);
            handshake->done = true;
            handshake->returned.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handshake->mutex);
    while (!handshake->done && !currentCancelled()) handshake->returned.wait_for(lock, kCancelLook);
}

void TunerLineWorker::tellWindow(std::function<void()> call) {
    QMetaObject::invokeMethod(window_, std::move(call), Qt::QueuedConnection);
}

void TunerLineWorker::serve() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            entry = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock as the removal, so a cancel finds the job either still
            // queued or running.
            running_ = entry.number;
        }
        entry.job(*link_);
        {
            std::lock_guard lock(mutex_);
            running_ = 0;
        }
        // Also reached after a cancelled job.
        if (entry.done) tellWindow(std::move(entry.done));
    }
    // The port was made on this thread and goes with it.
    link_->closePort();
    link_.reset();
}

}  // namespace tuner
