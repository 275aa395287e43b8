// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/JournalKeyPin.h"
#include "journal/Outbox.h"
#include "journal/StepDelivery.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

namespace journal {

struct OutboxSettings;

// Keeps the journal's order of steps whatever the journal does. A step goes straight to the journal while
// the outbox is empty and the journal answers; otherwise it goes into the outbox on the local disk, behind
// every step already there, and the outbox is sent in order, a batch per transaction, after a pause that
// grows with each failure. A step leaves the outbox only once the journal has committed it. Used on the
// writer's thread, except where said.
class DeliveryQueue {
public:
    using Clock = std::chrono::steady_clock;

    // What became of the steps, told on the writer's thread.
    class Listener {
    public:
        virtual void stepKept(const SealedStep& step) = 0;
        virtual void stepDelivered(const SealedStep& step) = 0;
        // The test's steps can never be written (the journal no longer holds the test, or its rows are somebody
        // else's): they are dropped, from the outbox too.
        virtual void testRefused(const QString& testId, StepRefusal refusal) = 0;
        virtual void journalFileChanged(const QString& what) = 0;

    protected:
        ~Listener() = default;
    };

    DeliveryQueue(const JournalLocation& location, const OutboxSettings& settings, Listener& listener);
    ~DeliveryQueue();

    // At the start: sends what an earlier run left, or learns the server's key while it is there.
    void startUp();
    // The journal's public key, from the journal itself or, for a journal away, as the outbox remembers it:
    // always the key the station is pinned to.
    const QByteArray& journalKey();
    // The station's next sequence number in the journal of this key (Outbox::nextSequence).
    qint64 nextSequence();
    void send(const SealedStep& step);
    // When the outbox is to be sent again, while it holds anything.
    std::optional<Clock::time_point> retryAt() const;
    // Sends the outbox, unless the close's bound has passed.
    void sendOutbox();
    // Closes the journal's connection and the outbox's file.
    void close();

    StepDelivery& delivery() { return *delivery_; }
    // Why the journal last did not take a step, and why the outbox did not.
    const QString& lastFailure() const { return lastFailure_; }
    const QString& outboxFailure() const { return outboxFailure_; }
    // Whether the journal last did not take a step because its key is not the pinned one.
    bool keyRefused() const;
    // Whether the journal last did not take a step because it is of an older version, which only the conductor
    // upgrades.
    bool journalOlder() const;
    // Whether a step of the test is neither in the journal nor in the outbox, only in memory.
    bool holdsUnsavedOf(const QString& testId) const;

    // Any thread. From now on the journal is tried only until moment; what is not sent by then is kept.
    void closeBy(Clock::time_point moment);
    qint64 queuedSteps() const;
    bool isQueued(const QString& testId) const;
    // Waits until the outbox is empty; false when the deadline came first.
    bool waitUntilEmpty(std::optional<Clock::time_point> deadline);

private:
    bool journalAway() const;
    void sendBatches();
    void sendUnsaved();
    void write(const std::vector<SealedStep>& steps);
    void delivered(const std::vector<SealedStep>& steps);
    void keep(const SealedStep& step);
    void saveUnsaved();
    void journalAnswered();
    void journalFailed(const JournalError& error);
    void setQueued(qint64 count);

    const JournalLocation location_;
    const std::chrono::milliseconds firstRetry_;
    const std::chrono::milliseconds longestRetry_;
    Listener& listener_;
    Outbox outbox_;
    JournalKeyPin keyPin_;
    std::unique_ptr<StepDelivery> delivery_;
    QByteArray publicKey_;
    std::deque<SealedStep> unsaved_; // steps neither the journal nor the outbox took, in order
    QString lastFailure_;
    std::optional<JournalError> lastError_; // the failure behind it
    QString outboxFailure_;
    bool away_ = false;
    Clock::time_point retryAt_{};
    std::chrono::milliseconds backoff_;
    std::atomic<Clock::rep> closeBy_{Clock::time_point::max().time_since_epoch().count()};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    qint64 queued_ = 0;
    std::set<QString> queuedTests_;
};

} // namespace journal
