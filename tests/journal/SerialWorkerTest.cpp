// SPDX-License-Identifier: GPL-3.0-or-later
// The writer's thread alone: jobs run one after another in the order they came, on a thread of its own, a
// timed job when its time comes, and stopping runs what was handed over and leaves no thread behind.

#include "journal/SerialWorker.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using journal::SerialWorker;

namespace {

qsizetype runningThreads() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// A joined thread leaves the process's tasks a moment after its join returned, once the kernel released it: the
// count is looked at until it is the one expected, for two seconds at most. A thread never joined stays counted.
qsizetype runningThreadsOnceSettledAt(qsizetype expected) {
    for (int look = 0; look < 200 && runningThreads() != expected; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return runningThreads();
}

} // namespace

TEST(SerialWorker, RunsTheJobsInTheOrderTheyCameOnOneThreadOfItsOwn) {
    SerialWorker worker;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int job = 0; job < 200; ++job) {
        worker.post([&, job] {
            order.push_back(job);
            threads.push_back(std::this_thread::get_id());
        });
    }
    ASSERT_TRUE(worker.waitForPosted(std::nullopt));
    ASSERT_EQ(order.size(), 200u);
    for (std::size_t job = 0; job < order.size(); ++job) {
        EXPECT_EQ(order[job], static_cast<int>(job));
        EXPECT_EQ(threads[job], threads.front());
    }
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(SerialWorker, WaitingForThePostedJobsEndsAtTheDeadlineWhileOneStillRuns) {
    SerialWorker worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    worker.post([released] { released.wait(); });
    EXPECT_FALSE(worker.waitForPosted(SerialWorker::Clock::now()));
    release.set_value();
    EXPECT_TRUE(worker.waitForPosted(std::nullopt));
}

TEST(SerialWorker, StoppingRunsEveryJobHandedOverThenJoinsAndIgnoresLaterOnes) {
    const qsizetype threadsBefore = runningThreads();
    std::atomic<int> ran{0};
    {
        SerialWorker worker;
        EXPECT_EQ(runningThreads(), threadsBefore + 1);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        worker.post([released] { released.wait(); });
        for (int job = 0; job < 50; ++job) {
            worker.post([&] { ++ran; });
        }
        std::thread stopper([&] { worker.stop(); });
        release.set_value();
        stopper.join();
        EXPECT_EQ(ran, 50);
        EXPECT_EQ(runningThreadsOnceSettledAt(threadsBefore), threadsBefore);
        worker.post([&] { ++ran; });
    }
    EXPECT_EQ(ran, 50);
}

TEST(SerialWorker, RunsATimedJobWhenItsTimeComesAndDropsOneNotDueAtTheStop) {
    std::promise<std::thread::id> ranOn;
    std::atomic<bool> lateRan{false};
    {
        SerialWorker worker;
        worker.runAt(SerialWorker::Clock::now(), [&] { ranOn.set_value(std::this_thread::get_id()); });
        EXPECT_NE(ranOn.get_future().get(), std::this_thread::get_id());
        worker.runAt(SerialWorker::Clock::now() + std::chrono::hours(1), [&] { lateRan = true; });
    }
    EXPECT_FALSE(lateRan);
}

TEST(SerialWorker, ALaterTimedJobTakesThePlaceOfTheOneSetBefore) {
    std::atomic<int> first{0};
    std::promise<void> second;
    SerialWorker worker;
    std::mutex holding;
    std::unique_lock hold(holding);
    // The worker is busy while both are set, so neither can run in between.
    worker.post([&] { const std::lock_guard wait(holding); });
    worker.runAt(SerialWorker::Clock::now(), [&] { ++first; });
    worker.runAt(SerialWorker::Clock::now(), [&] { second.set_value(); });
    hold.unlock();
    second.get_future().get();
    EXPECT_TRUE(worker.waitForPosted(std::nullopt));
    EXPECT_EQ(first, 0);
}
