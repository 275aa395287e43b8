// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/DeliveryQueue.h"

#include "journal/Signing.h"
#include "journal/StationJournal.h"

#include <algorithm>

namespace journal {

namespace {

// Steps sent to the journal in one transaction when the outbox is emptied.
constexpr int StepsPerBatch = 100;

} // namespace

DeliveryQueue::DeliveryQueue(const JournalLocation& location, const OutboxSettings& settings, Listener& listener)
    : location_(location), firstRetry_(settings.firstRetry), longestRetry_(settings.longestRetry), listener_(listener),
      outbox_(settings.path), keyPin_(location, outbox_, settings.journalFingerprint),
      delivery_(
          makeStepDelivery(location, keyPin_, [&listener](const QString& what) { listener.journalFileChanged(what); })),
      backoff_(settings.firstRetry) {}

DeliveryQueue::~DeliveryQueue() = default;

void DeliveryQueue::startUp() {
    setQueued(outbox_.count(location_));
    if (queuedSteps() > 0) {
        sendOutbox();
        return;
    }
    try {
        delivery_->prepare();
    } catch (const JournalError& error) {
        journalFailed(error);
    }
}

const QByteArray& DeliveryQueue::journalKey() {
    // The key of the journal last reached, which the pin admitted: a journal file replaced by another of
    // another key is refused at its connection, and the key stays the pinned one.
    if (!delivery_->knownKey().isEmpty()) {
        publicKey_ = delivery_->knownKey();
    }
    if (!publicKey_.isEmpty()) {
        return publicKey_;
    }
    std::optional<JournalError> failed;
    if (!journalAway()) {
        try {
            publicKey_ = delivery_->publicKey();
            return publicKey_;
        } catch (const JournalError& error) {
            journalFailed(error);
            failed = error;
        }
    }
    if (const std::optional<QByteArray> remembered = keyPin_.pinned()) {
        publicKey_ = *remembered;
        return publicKey_;
    }
    // A journal that answered with a failure of its own (a damaged journal) says so also while it waits to be
    // tried again; only one that did not answer is unreachable.
    if (!failed && journalAway()) {
        failed = lastError_;
    }
    throw delivery_->keyUnknown(failed);
}

qint64 DeliveryQueue::nextSequence() {
    return outbox_.nextSequence(journalId(journalKey()));
}

void DeliveryQueue::send(const SealedStep& step) {
    if (queuedSteps() == 0 && !journalAway()) {
        // The number leaves the station only once the station can never give it again. Should the disk refuse it,
        // it is kept with the next step the outbox takes, or before the next step sent.
        try {
            outbox_.saveSequences();
        } catch (const JournalError& error) {
            outboxFailure_ = error.reason();
        }
        try {
            write({step});
            journalAnswered();
            return;
        } catch (const JournalError& error) {
            journalFailed(error);
        }
    }
    keep(step);
}

std::optional<DeliveryQueue::Clock::time_point> DeliveryQueue::retryAt() const {
    if (queuedSteps() == 0) {
        return std::nullopt;
    }
    return retryAt_;
}

void DeliveryQueue::sendOutbox() {
    saveUnsaved();
    if (Clock::now() >= Clock::time_point(Clock::duration(closeBy_.load()))) {
        return;
    }
    try {
        sendBatches();
        // What even the outbox did not take goes straight to the journal, once the outbox is empty.
        sendUnsaved();
        journalAnswered();
    } catch (const JournalError& error) {
        journalFailed(error);
    }
}

// In order, a batch per transaction; a batch leaves the outbox once the journal has committed it. Should
// the removal fail, the batch is sent again later, which changes nothing.
void DeliveryQueue::sendBatches() {
    for (;;) {
        const std::vector<Outbox::Entry> batch = outbox_.oldest(location_, StepsPerBatch);
        if (batch.empty()) {
            return;
        }
        std::vector<SealedStep> steps;
        for (const Outbox::Entry& entry : batch) {
            steps.push_back(entry.step);
        }
        write(steps);
        outbox_.remove(batch);
        delivered(steps);
    }
}

void DeliveryQueue::sendUnsaved() {
    if (unsaved_.empty()) {
        return;
    }
    const std::vector<SealedStep> steps(unsaved_.begin(), unsaved_.end());
    write(steps);
    unsaved_.clear();
    delivered(steps);
}

void DeliveryQueue::close() {
    try {
        outbox_.saveSequences();
    } catch (const JournalError& error) {
        outboxFailure_ = error.reason();
    }
    delivery_->disconnect();
    outbox_.close();
}

bool DeliveryQueue::keyRefused() const {
    return lastError_ && lastError_->kind() == JournalError::Kind::KeyChanged;
}

bool DeliveryQueue::journalOlder() const {
    return lastError_ && lastError_->kind() == JournalError::Kind::OlderVersion;
}

bool DeliveryQueue::holdsUnsavedOf(const QString& testId) const {
    return std::any_of(unsaved_.begin(), unsaved_.end(),
                       [&](const SealedStep& step) { return step.testId() == testId; });
}

void DeliveryQueue::closeBy(Clock::time_point moment) {
    closeBy_ = moment.time_since_epoch().count();
    delivery_->endStatementsBy(moment);
}

qint64 DeliveryQueue::queuedSteps() const {
    const std::lock_guard lock(mutex_);
    return queued_;
}

bool DeliveryQueue::isQueued(const QString& testId) const {
    const std::lock_guard lock(mutex_);
    return queuedTests_.count(testId) > 0;
}

bool DeliveryQueue::waitUntilEmpty(std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    const auto empty = [&] { return queued_ == 0; };
    if (!deadline) {
        changed_.wait(lock, empty);
        return true;
    }
    return changed_.wait_until(lock, *deadline, empty);
}

bool DeliveryQueue::journalAway() const {
    const Clock::time_point now = Clock::now();
    return (away_ && now < retryAt_) || now >= Clock::time_point(Clock::duration(closeBy_.load()));
}

// A step of a test whose steps can never be written is left out, and so is every step of that test still in the
// outbox.
void DeliveryQueue::write(const std::vector<SealedStep>& steps) {
    for (const auto& [testId, refusal] : delivery_->deliver(steps)) {
        outbox_.removeTest(location_, testId);
        listener_.testRefused(testId, refusal);
    }
}

void DeliveryQueue::delivered(const std::vector<SealedStep>& steps) {
    for (const SealedStep& step : steps) {
        listener_.stepDelivered(step);
    }
    setQueued(outbox_.count(location_) + static_cast<qint64>(unsaved_.size()));
}

// In the outbox, on the disk when it returns; should the outbox fail too, in memory, behind what is on the
// disk, until the outbox or the journal takes it.
void DeliveryQueue::keep(const SealedStep& step) {
    unsaved_.push_back(step);
    saveUnsaved();
    listener_.stepKept(step);
    {
        const std::lock_guard lock(mutex_);
        ++queued_;
        queuedTests_.insert(step.testId());
    }
    changed_.notify_all();
}

void DeliveryQueue::saveUnsaved() {
    try {
        while (!unsaved_.empty()) {
            outbox_.keep(location_, unsaved_.front());
            unsaved_.pop_front();
        }
    } catch (const JournalError& error) {
        outboxFailure_ = error.reason();
    }
}

void DeliveryQueue::journalAnswered() {
    away_ = false;
    backoff_ = firstRetry_;
}

// The step waits in the outbox with every later one; the journal is tried again after a pause.
void DeliveryQueue::journalFailed(const JournalError& error) {
    lastFailure_ = delivery_->explained(error);
    lastError_ = error;
    delivery_->disconnect();
    away_ = true;
    retryAt_ = Clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, longestRetry_);
}

void DeliveryQueue::setQueued(qint64 count) {
    {
        const std::lock_guard lock(mutex_);
        queued_ = count;
        if (count == 0) {
            queuedTests_.clear();
        }
    }
    changed_.notify_all();
}

} // namespace journal
