// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace journal {

// One thread that runs the jobs handed to it one after another, in the order they came, and one timed job
// that runs when its time comes while no other job waits. Stopping runs the jobs already handed over,
// drops a timed job not yet due and joins the thread, so nothing of the worker outlives it. A job must not
// throw.
class SerialWorker {
public:
    using Job = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    SerialWorker();
    // Stops, as stop() does.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Ignored once the worker is stopping.
    void post(Job job);
    // Runs job once at when, unless the worker stops first; replaces the timed job set before.
    void runAt(Clock::time_point when, Job job);
    // Waits until every job posted before the call has run; false when the deadline came first.
    bool waitForPosted(std::optional<Clock::time_point> deadline);
    // Runs the jobs posted so far, then joins the thread.
    void stop();

private:
    void run();
    bool timedJobDue() const;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ran_;
    std::deque<Job> jobs_;
    std::uint64_t posted_ = 0;
    std::uint64_t completed_ = 0;
    std::optional<Clock::time_point> timedAt_;
    Job timedJob_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace journal
