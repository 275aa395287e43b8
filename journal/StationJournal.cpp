// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StationJournal.h"

#include "common/SettingsKeys.h"
#include "journal/Crypto.h"
#include "journal/DeliveryQueue.h"
#include "journal/JournalError.h"
#include "journal/JournalLocation.h"
#include "journal/Payload.h"
#include "journal/SealedStep.h"
#include "journal/SerialWorker.h"
#include "journal/Signing.h"
#include "journal/StationKey.h"
#include "journal/Timestamp.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>

#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#ifndef BELBIN_PROGRAM_VERSION
#error "the build gives the program's version"
#endif

namespace journal {

namespace {

QDateTime localMoment(const belbin::Date& date, const belbin::TimeOfDay& time) {
    return QDateTime(QDate(date.year, date.month, date.day),
                     QTime(time.hour, time.minute, time.second, time.millisecond));
}

// The end time of day as a moment: today, or yesterday when the end is later than now (the call came just
// after midnight for a test that ended before it).
QDateTime endMoment(const belbin::TimeOfDay& end, const QDateTime& now) {
    QDateTime moment(now.date(), QTime(end.hour, end.minute, end.second, end.millisecond));
    if (moment > now.addSecs(60)) {
        moment = moment.addDays(-1);
    }
    return moment;
}

QByteArray utf8(const std::string& text) {
    return QByteArray::fromStdString(text);
}

// Which of a test's steps (0 the beginning, 1..7 the topics, 8 the end) are meant, in words:
// {3, 4, 5, 6, 7, 8} gives "темы 3–7 и окончание теста", {0, 1} "начало теста и тема 1".
QString stepsInWords(const std::set<int>& steps) {
    std::vector<int> topics;
    for (const int step : steps) {
        if (step > SealedStep::Begun && step < SealedStep::Finished) {
            topics.push_back(step);
        }
    }
    const auto joined = [](const QStringList& items) {
        if (items.size() < 2) {
            return items.join(QString());
        }
        return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" и ") + items.last();
    };
    QStringList runs;
    for (std::size_t first = 0; first < topics.size();) {
        std::size_t last = first;
        while (last + 1 < topics.size() && topics[last + 1] == topics[last] + 1) {
            ++last;
        }
        if (last - first >= 2) {
            runs << QStringLiteral("%1–%2").arg(topics[first]).arg(topics[last]);
        } else {
            for (std::size_t i = first; i <= last; ++i) {
                runs << QString::number(topics[i]);
            }
        }
        first = last + 1;
    }
    QStringList parts;
    if (steps.count(SealedStep::Begun) > 0) {
        parts << QStringLiteral("начало теста");
    }
    if (!topics.empty()) {
        parts << (topics.size() == 1 ? QStringLiteral("тема ") : QStringLiteral("темы ")) + joined(runs);
    }
    if (steps.count(SealedStep::Finished) > 0) {
        parts << QStringLiteral("окончание теста");
    }
    return joined(parts);
}

} // namespace

QString configuredJournalFingerprint() {
    return settings::station().value(settings::JournalFingerprintKey).toString().trimmed();
}

StationInfo StationInfo::thisStation() {
    return {QSysInfo::machineHostName(), QStringLiteral(BELBIN_PROGRAM_VERSION)};
}

// The writer thread's side: the current test, its key, which of its steps wait and why, and what the window
// is told of it. Used on the writer thread only, except failure().
class StationJournal::Recorder final : private DeliveryQueue::Listener {
public:
    Recorder(const JournalLocation& location, const OutboxSettings& settings, StationJournal& owner)
        : queue_(location, settings, *this), owner_(owner), keyPath_(stationKeyPathBeside(settings.path)) {}

    DeliveryQueue& queue() { return queue_; }

    // The station's key before anything else: a step is signed when it is made, and the station asks to be
    // approved before its first step reaches a journal.
    void startUp() {
        key_ = loadOrMakeStationKey(keyPath_);
        if (key_.keys) {
            queue_.delivery().setStation({key_.id, owner_.info_.station, key_.keys->publicKey});
        } else {
            qWarning("%s", qUtf8Printable(key_.problem));
        }
        queue_.startUp();
    }

    // A job must not throw; only running out of memory gets here, and the writer thread must outlive it.
    void run(const std::function<void(Recorder&)>& job) {
        try {
            job(*this);
        } catch (const JournalError& error) {
            fail(error.reason());
        } catch (const std::exception&) {
            fail(QStringLiteral("внутренняя ошибка записи"));
        }
    }

    void begin(const BeginStep& step) {
        {
            const std::lock_guard lock(mutex_);
            failure_.clear();
        }
        reported_ = false;
        queue_.delivery().testBegun();
        waiting_.clear();
        waitReason_.clear();
        keyRefused_ = false;
        journalOlder_ = false;
        testId_ = step.testId;
        previousStep_.clear();
        signedSteps_.clear();
        if (!key_.keys) {
            // Nothing unsigned, and nothing signed with a key other than the one the conductor approved.
            fail(key_.problem);
            return;
        }
        testKey_.emplace(makeTestKey());
        // Topics without their test could never be written.
        if (!handle([&] { return sealBegun(step, *testKey_, queue_.journalKey()); })) {
            testKey_.reset();
        }
    }

    void topic(const TopicStep& step) {
        if (holdsKeyOf(step.testId)) {
            handle([&] { return sealTopic(step, *testKey_, queue_.journalKey()); });
        }
    }

    void finish(const FinishStep& step) {
        if (!holdsKeyOf(step.testId)) {
            return;
        }
        handle([&] { return sealFinished(step, *testKey_, queue_.journalKey()); });
        testKey_.reset();
        if (waiting_.empty()) {
            queue_.delivery().testEnded();
        } else if (keyRefused_) {
            refusedForKey();
        } else if (queue_.delivery().namesWaitingSteps() || journalOlder_) {
            // A journal that waits for the conductor says so on a server too: nothing else will bring it.
            tellWaiting(step.testId);
        } else {
            tell(step.testId, [](StationJournal& owner) { Q_EMIT owner.resultQueued(); });
        }
    }

    // The bound of the close is set already: the journal is not tried past it.
    void closeDown() {
        if (queue_.queuedSteps() > 0) {
            queue_.sendOutbox();
        }
        testKey_.reset();
        queue_.close();
    }

    QString failure() const {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    bool holdsKeyOf(const QString& testId) const { return testKey_.has_value() && testId == testId_; }

    // Seals a step, numbers it, signs it chained to the test's step before, and sends it or keeps it; false when
    // it cannot be sealed or numbered.
    bool handle(const std::function<SealedStep()>& seal) {
        std::optional<SealedStep> step;
        try {
            step.emplace(seal());
            // A step given again (a topic answered again, the end told twice) is the journal's already, which
            // keeps the first: signed again it would take a number the journal never gets.
            if (!signedSteps_.insert(step->step()).second) {
                return true;
            }
            previousStep_ = step->sign(journalId(queue_.journalKey()), key_.id, queue_.nextSequence(), previousStep_,
                                       key_.keys->secretKey);
        } catch (const JournalError& error) {
            queue_.delivery().disconnect();
            if (error.kind() == JournalError::Kind::KeyChanged) {
                keepFailure(error.reason());
                refusedForKey();
            } else {
                fail(queue_.delivery().explained(error));
            }
            return false;
        }
        queue_.send(*step);
        return true;
    }

    void stepKept(const SealedStep& step) override {
        if (step.testId() == testId_) {
            waiting_.insert(step.step());
        }
        // A test that waits behind an earlier one waits for the same reason.
        if (waitReason_.isEmpty()) {
            waitReason_ = queue_.lastFailure();
            keyRefused_ = queue_.keyRefused();
            journalOlder_ = queue_.journalOlder();
        }
    }

    void stepDelivered(const SealedStep& step) override {
        if (step.testId() == testId_) {
            waiting_.erase(step.step());
        }
    }

    void testRefused(const QString& testId, StepRefusal refusal) override {
        if (refusal == StepRefusal::RowsTaken) {
            // The journal was changed behind the programs' backs: the conductor's to look into.
            qWarning("%s (тест %s)", qUtf8Printable(StepDelivery::rowsTakenReason()), qUtf8Printable(testId));
        }
        if (testId != testId_) {
            return;
        }
        testKey_.reset();
        waiting_.clear();
        fail(refusal == StepRefusal::RowsTaken ? StepDelivery::rowsTakenReason() : queue_.delivery().testGoneReason());
    }

    void journalFileChanged(const QString& what) override {
        tell([what](StationJournal& owner) { Q_EMIT owner.journalFileChanged(what); });
    }

    void tellWaiting(const QString& testId) {
        QString reason = waitReason_;
        if (queue_.holdsUnsavedOf(testId)) {
            reason += QStringLiteral("; сохранить их на диске станции тоже не удалось (%1), поэтому не закрывайте "
                                     "станцию, пока журнал не станет доступен")
                          .arg(queue_.outboxFailure());
        }
        tell(testId, [missing = stepsInWords(waiting_), reason](StationJournal& owner) {
            Q_EMIT owner.resultWaiting(missing, reason);
        });
    }

    // The owner outlives every call queued here: it joins the writer thread before it goes, and a call still
    // queued for it then goes with it.
    void tell(std::function<void(StationJournal&)> told) {
        StationJournal* owner = &owner_;
        QMetaObject::invokeMethod(
            owner, [owner, told = std::move(told)] { told(*owner); }, Qt::QueuedConnection);
    }

    // Told only while the test is still the station's current one.
    void tell(const QString& testId, std::function<void(StationJournal&)> told) {
        tell([testId, told = std::move(told)](StationJournal& owner) {
            if (owner.testId_ == testId) {
                told(owner);
            }
        });
    }

    void fail(const QString& reason) {
        keepFailure(reason);
        if (reported_) {
            return;
        }
        reported_ = true;
        tell([reason](StationJournal& owner) { Q_EMIT owner.writeFailed(reason); });
    }

    void keepFailure(const QString& reason) {
        const std::lock_guard lock(mutex_);
        if (failure_.isEmpty()) {
            failure_ = reason;
        }
    }

    void refusedForKey() {
        if (reported_) {
            return;
        }
        reported_ = true;
        tell([](StationJournal& owner) { Q_EMIT owner.journalKeyChanged(); });
    }

    DeliveryQueue queue_;
    StationJournal& owner_;
    const QString keyPath_;
    StationKey key_;
    QString testId_;
    std::optional<SecretBytes> testKey_;
    QByteArray previousStep_;   // the hash of the current test's step before, which the next one chains to
    std::set<int> signedSteps_; // the current test's steps signed
    std::set<int> waiting_;     // the current test's steps in the outbox
    QString waitReason_;        // why the current test's steps wait
    bool keyRefused_ = false;   // they wait because the journal's key is not the pinned one
    bool journalOlder_ = false; // they wait for the conductor to upgrade the journal
    bool reported_ = false;
    mutable std::mutex mutex_;
    QString failure_;
};

std::unique_ptr<StationJournal> StationJournal::openIfPresent(const JournalLocation& location,
                                                              const StationInfo& info) {
    if (location.missing()) {
        return nullptr;
    }
    return std::make_unique<StationJournal>(location, info);
}

std::unique_ptr<StationJournal> StationJournal::openForStation(const JournalChoice& choice, const StationInfo& info) {
    if (!choice.chosen) {
        return openIfPresent(choice.location, info);
    }
    return std::make_unique<StationJournal>(choice.location, info);
}

StationJournal::StationJournal(const JournalLocation& location, const StationInfo& info, QObject* parent)
    : StationJournal(location, info, OutboxSettings(), parent) {}

StationJournal::StationJournal(const JournalLocation& location, const StationInfo& info, const OutboxSettings& outbox,
                               QObject* parent)
    : QObject(parent), info_(info), closeWait_(outbox.closeWait),
      recorder_(std::make_unique<Recorder>(location, outbox, *this)), worker_(std::make_unique<SerialWorker>()) {
    // A job like the steps, so that waiting for the writer waits for it too.
    post([](Recorder& recorder) { recorder.startUp(); });
}

StationJournal::~StationJournal() {
    recorder_->queue().closeBy(std::chrono::steady_clock::now() + closeWait_);
    worker_->post([this] { recorder_->run([](Recorder& recorder) { recorder.closeDown(); }); });
    worker_->stop();
}

void StationJournal::post(std::function<void(Recorder&)> job) {
    worker_->post([this, job = std::move(job)] {
        recorder_->run(job);
        scheduleRetry();
    });
}

// On the writer thread, after each job: the outbox is sent again when its pause is over.
void StationJournal::scheduleRetry() {
    if (const std::optional<std::chrono::steady_clock::time_point> at = recorder_->queue().retryAt()) {
        worker_->runAt(*at, [this] {
            recorder_->run([](Recorder& recorder) { recorder.queue().sendOutbox(); });
            scheduleRetry();
        });
    }
}

void StationJournal::testBegun(const belbin::TestBegun& test) {
    testId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDateTime started = localMoment(test.date, test.start);
    if (!started.isValid()) {
        started = QDateTime::currentDateTime();
    }
    BeginStep step;
    step.testId = testId_;
    step.station = info_.station;
    step.programVersion = info_.programVersion;
    step.startedAt = isoWithOffset(started);
    step.dateText = QString::fromStdString(test.dateText);
    step.startText = QString::fromStdString(test.startText);
    step.code = utf8(test.code);
    step.surname = utf8(test.surname);
    if (test.kind == questionnaire::Perspective::Observer) {
        step.kind = ObserverKind;
        step.subjectCode = utf8(test.assessedCode);
    }
    post([step = std::move(step)](Recorder& recorder) { recorder.begin(step); });
}

void StationJournal::topicAnswered(const belbin::TopicAnswered& topic) {
    if (testId_.isEmpty()) {
        return;
    }
    TopicStep step{testId_, topic.topic, isoWithOffset(QDateTime::currentDateTime()),
                   encodeAnswers(topic.points, topic.struck)};
    post([step = std::move(step)](Recorder& recorder) { recorder.topic(step); });
}

void StationJournal::testFinished(const belbin::TestFinished& result) {
    if (testId_.isEmpty()) {
        return;
    }
    FinishStep step{testId_, QString::fromStdString(result.endText),
                    isoWithOffset(endMoment(result.end, QDateTime::currentDateTime())),
                    static_cast<int>(std::lround(result.durationMinutes * 60.0)), encodeTotals(result.totals)};
    post([step = std::move(step)](Recorder& recorder) { recorder.finish(step); });
}

namespace {

std::optional<std::chrono::steady_clock::time_point> deadlineAfter(int timeoutMs) {
    if (timeoutMs < 0) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

} // namespace

bool StationJournal::flush(int timeoutMs) {
    return worker_->waitForPosted(deadlineAfter(timeoutMs));
}

bool StationJournal::waitUntilDelivered(int timeoutMs) {
    const std::optional<std::chrono::steady_clock::time_point> deadline = deadlineAfter(timeoutMs);
    return worker_->waitForPosted(deadline) && recorder_->queue().waitUntilEmpty(deadline);
}

QString StationJournal::failure() const {
    return recorder_->failure();
}

bool StationJournal::isTestQueued() const {
    return !testId_.isEmpty() && recorder_->queue().isQueued(testId_);
}

qint64 StationJournal::queuedSteps() const {
    return recorder_->queue().queuedSteps();
}

} // namespace journal
