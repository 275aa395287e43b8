// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/SerialWorker.h"

namespace journal {

// Runs queued jobs on one thread, with the queue, counters and flags guarded by mutex_. post()
// adds a job and wakes run(), which takes it out under the lock but runs it unlocked, so a job may
// itself call post(). The thread is the last member, so all that run() uses exists before it
// starts.
SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
    stop();
}

void SerialWorker::post(Job job) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        jobs_.push_back(std::move(job));
        ++posted_;
    }
    wake_.notify_one();
}

void SerialWorker::runAt(Clock::time_point when, Job job) {
    {
        const std::lock_guard lock(mutex_);
        timedAt_ = when;
        timedJob_ = std::move(job);
    }
    wake_.notify_one();
}

bool SerialWorker::waitForPosted(std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    // Fixed at the call: with 5 posted and 3 completed it waits for 5, however many are posted
    // meanwhile.
    const std::uint64_t target = posted_;
    const auto ran = [&] { return completed_ >= target; };
    if (!deadline) {
        ran_.wait(lock, ran);
        return true;
    }
    return ran_.wait_until(lock, *deadline, ran);
}

void SerialWorker::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool SerialWorker::timedJobDue() const {
    return timedAt_ && Clock::now() >= *timedAt_;
}

void SerialWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto ready = [&] { return !jobs_.empty() || stopping_ || timedJobDue(); };
        if (timedAt_) {
            wake_.wait_until(lock, *timedAt_, ready);
        } else {
            wake_.wait(lock, ready);
        }
        const bool posted = !jobs_.empty();
        Job job;
        if (posted) {
            job = std::move(jobs_.front());
            jobs_.pop_front();
        } else if (stopping_) {
            return;
        } else if (timedJobDue()) {
            job = std::move(timedJob_);
            // Cleared before the job runs, so a time the job sets through runAt() is kept.
            timedAt_.reset();
        } else {
            continue;
        }
        lock.unlock();
        job();
        lock.lock();
        // A timed job is not counted, or waitForPosted() could return with a posted job still to
        // run.
        if (posted) {
            ++completed_;
            ran_.notify_all();
        }
    }
}

} // namespace journal
