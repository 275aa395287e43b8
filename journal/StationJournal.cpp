#include "StationJournal.h"

#include "Crypto.h"
#include "JournalDatabase.h"
#include "JournalError.h"
#include "JournalKeys.h"
#include "JournalLocation.h"
#include "Outbox.h"
#include "Payload.h"
#include "Timestamp.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUuid>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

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

// Less than this free on the journal's disk, a failed write is put down to a full disk.
constexpr qint64 LowDiskSpace = 256 * 1024;

QByteArray utf8(const std::string& text) {
    return QByteArray::fromStdString(text);
}

struct BeginStep {
    QString testId;
    QString startedAt;
    QString dateText;
    QString startText;
    QByteArray code;
    QByteArray surname;
};

struct TopicStep {
    QString testId;
    int topic = 0;
    QString answeredAt;
    QByteArray answers;
};

struct FinishStep {
    QString testId;
    QString endText;
    QString finishedAt;
    int durationSeconds = 0;
    QByteArray totals;
};

// Each statement leaves what it left the first time when it is run again: the test and its topics are
// added only when not there, and the end only to a test not yet complete.
void writeStep(JournalConnection& journal, const SealedStep& step) {
    if (step.step == SealedStep::Begun) {
        journal.run(QStringLiteral("INSERT INTO tests (id, station, program_version, date_text, start_text, "
                                   "started_at, sealed_key, code, surname) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                   "ON CONFLICT (id) DO NOTHING"),
                    step.values);
    } else if (step.step == SealedStep::Finished) {
        journal.run(QStringLiteral("UPDATE tests SET end_text = ?, finished_at = ?, duration_s = ?, totals = ?, "
                                   "complete = 1 WHERE id = ? AND complete = 0"),
                    step.values);
    } else {
        journal.run(QStringLiteral("INSERT INTO topics (test_id, topic, answered_at, answers) VALUES (?, ?, ?, ?) "
                                   "ON CONFLICT (test_id, topic) DO NOTHING"),
                    step.values);
    }
}

using SteadyClock = std::chrono::steady_clock;

// Steps sent to the server in one transaction when the outbox is emptied.
constexpr int StepsPerBatch = 100;

} // namespace

StationInfo StationInfo::thisStation() {
    return {QSysInfo::machineHostName(), QStringLiteral(BELBIN_PROGRAM_VERSION)};
}

// Owns the writer thread, which holds it too, so that a thread still waiting for a server when the station
// closes can be left to end on its own. The queue, the counters, the failure and the outbox's state are
// shared under the mutex; the connections, the keys and the outbox file belong to the writer thread alone.
class StationJournal::Writer : public std::enable_shared_from_this<Writer> {
public:
    static std::shared_ptr<Writer> start(const QString& location, const StationInfo& info,
                                         const OutboxSettings& settings, StationJournal* owner) {
        std::shared_ptr<Writer> writer(new Writer(location, info, settings, owner));
        if (writer->server_) {
            // A job like the steps, so that waiting for the writer waits for it too.
            writer->post([raw = writer.get()] { raw->startWithServer(); });
        }
        writer->thread_ = std::thread([writer] { writer->run(); });
        return writer;
    }

    // Lets the thread finish the steps handed over (and, for a server, try once more to send the outbox),
    // waiting for it at most the outbox's closeWait when a server is written to.
    void stop() {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
        if (server_) {
            const bool ended = done_.wait_for(lock, settings_.closeWait, [&] { return ended_; });
            owner_ = nullptr;
            lock.unlock();
            if (!ended) {
                // Every step handed over is in the outbox or on its way; the next start sends what is left.
                thread_.detach();
                return;
            }
        } else {
            done_.wait(lock, [&] { return ended_; });
            owner_ = nullptr;
            lock.unlock();
        }
        thread_.join();
    }

    void post(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            ++posted_;
        }
        wake_.notify_one();
    }

    bool flush(int timeoutMs, bool delivered) {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = posted_;
        const auto written = [&] { return completed_ >= target && (!delivered || queued_ == 0); };
        if (timeoutMs < 0) {
            done_.wait(lock, written);
            return true;
        }
        return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), written);
    }

    QString failure() const {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

    bool isQueued(const QString& testId) const {
        const std::lock_guard lock(mutex_);
        return queuedTests_.count(testId) > 0;
    }

    qint64 queuedSteps() const {
        const std::lock_guard lock(mutex_);
        return queued_;
    }

    void begin(const BeginStep& step) {
        {
            const std::lock_guard lock(mutex_);
            failure_.clear();
        }
        reported_ = false;
        testId_ = step.testId;
        testKey_.emplace(makeTestKey());
        const bool kept = handle([&] {
            const SecretBytes& key = *testKey_;
            return SealedStep{step.testId,
                              SealedStep::Begun,
                              {step.testId, info_.station, info_.programVersion, step.dateText, step.startText,
                               step.startedAt, sealTestKey(key, journalKey()), encryptValue(step.code, key),
                               encryptValue(step.surname, key)}};
        });
        // Topics without their test could never be written.
        if (!kept) {
            testKey_.reset();
        }
    }

    void topic(const TopicStep& step) {
        if (!holdsKeyOf(step.testId)) {
            return;
        }
        handle([&] {
            return SealedStep{step.testId,
                              step.topic,
                              {step.testId, step.topic, step.answeredAt, encryptValue(step.answers, *testKey_)}};
        });
    }

    void finish(const FinishStep& step) {
        if (!holdsKeyOf(step.testId)) {
            return;
        }
        handle([&] {
            return SealedStep{step.testId,
                              SealedStep::Finished,
                              {step.endText, step.finishedAt, step.durationSeconds,
                               encryptValue(step.totals, *testKey_), step.testId}};
        });
        testKey_.reset();
        if (isQueued(step.testId)) {
            tellOwner([testId = step.testId](StationJournal& owner) {
                if (owner.testId_ == testId) {
                    Q_EMIT owner.resultQueued();
                }
            });
        }
    }

private:
    Writer(const QString& location, const StationInfo& info, const OutboxSettings& settings, StationJournal* owner)
        : location_(location), info_(info), settings_(settings), owner_(owner), server_(isServerLocation(location)),
          outbox_(settings.path), backoff_(settings.firstRetry) {}

    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                const auto ready = [&] { return stopping_ || !jobs_.empty() || retryDue(); };
                if (queued_ > 0) {
                    wake_.wait_until(lock, retryAt_, ready);
                } else {
                    wake_.wait(lock, ready);
                }
                if (!jobs_.empty()) {
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                } else if (stopping_) {
                    break;
                }
            }
            if (job) {
                runJob(job);
            } else if (retryDue()) {
                sendOutbox();
            }
        }
        if (server_ && queued() > 0) {
            sendOutbox(); // once more before the program ends
        }
        testKey_.reset();
        connection_.reset();
        outbox_.close();
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        done_.notify_all();
    }

    void runJob(const std::function<void()>& job) {
        try {
            job();
        } catch (const std::exception&) {
            // Only running out of memory gets here; the writer thread must outlive it.
            fail(QStringLiteral("внутренняя ошибка записи"));
        }
        {
            const std::lock_guard lock(mutex_);
            ++completed_;
        }
        done_.notify_all();
    }

    bool holdsKeyOf(const QString& testId) const { return testKey_.has_value() && testId == testId_; }

    qint64 queued() const {
        const std::lock_guard lock(mutex_);
        return queued_;
    }

    // Called on the writer thread only, where retryAt_ is kept.
    bool retryDue() const { return server_ && queued_ > 0 && SteadyClock::now() >= retryAt_; }

    // Seals a step and writes it; false when it is neither in the journal nor in the outbox.
    bool handle(const std::function<SealedStep()>& seal) {
        try {
            const SealedStep step = seal();
            if (server_) {
                sendOrKeep(step);
            } else {
                writeToFile(step);
            }
            return true;
        } catch (const JournalError& error) {
            connection_.reset();
            fail(server_ ? error.reason() : explained(error));
        } catch (const std::exception&) {
            connection_.reset();
            fail(QStringLiteral("внутренняя ошибка записи"));
        }
        return false;
    }

    // The journal's public key, from the journal itself or, for a server away, as the outbox remembers it.
    const QByteArray& journalKey() {
        if (!publicKey_.isEmpty()) {
            return publicKey_;
        }
        if (!server_) {
            fileConnection();
            return publicKey_;
        }
        if (!serverAway()) {
            try {
                serverConnection();
                return publicKey_;
            } catch (const JournalError& error) {
                serverFailed();
            }
        }
        if (const std::optional<QByteArray> remembered = outbox_.publicKey(location_)) {
            publicKey_ = *remembered;
            return publicKey_;
        }
        throw JournalError(JournalError::Kind::Unreachable,
                           QStringLiteral("сервер журнала недоступен, а станция еще ни разу с ним не соединялась"));
    }

    // --- A journal file.

    JournalConnection& fileConnection() {
        if (!connection_) {
            std::unique_ptr<JournalConnection> opened = JournalConnection::openExisting(location_);
            publicKey_ = loadKeys(*opened).publicKey;
            connection_ = std::move(opened);
        }
        return *connection_;
    }

    void writeToFile(const SealedStep& step) {
        // An open connection goes on writing into a file removed meanwhile, where nobody will find it.
        if (!QFileInfo::exists(location_)) {
            throw JournalError(JournalError::Kind::NoJournal, QString());
        }
        JournalConnection& journal = fileConnection();
        journal.inTransaction([&] { writeStep(journal, step); });
    }

    // What the file and its disk say is more telling than SQLite's code, which for a full or read-only
    // disk often names only the step that failed.
    QString explained(const JournalError& error) const {
        const QFileInfo file(location_);
        if (!file.exists()) {
            return QStringLiteral("файл журнала удален или перемещен");
        }
        if (error.kind() == JournalError::Kind::NewerVersion || error.kind() == JournalError::Kind::NotAJournal) {
            return error.reason();
        }
        if (!file.isWritable() || QStorageInfo(file.absolutePath()).isReadOnly()) {
            return QStringLiteral("журнал доступен только для чтения");
        }
        if (QStorageInfo(file.absolutePath()).bytesAvailable() < LowDiskSpace) {
            return QStringLiteral("на диске нет места");
        }
        return error.reason();
    }

    // --- A journal on a server.

    JournalConnection& serverConnection() {
        if (!connection_) {
            std::unique_ptr<JournalConnection> opened = JournalConnection::openExisting(location_);
            publicKey_ = loadKeys(*opened).publicKey;
            connection_ = std::move(opened);
            outbox_.keepPublicKey(location_, publicKey_);
        }
        return *connection_;
    }

    // At the start: learns the key while the server is there, and sends what an earlier run left.
    void startWithServer() {
        try {
            setQueued(outbox_.count(location_));
        } catch (const JournalError& error) {
            fail(error.reason());
        }
        if (queued() > 0) {
            sendOutbox();
            return;
        }
        try {
            serverConnection();
        } catch (const JournalError&) {
            connection_.reset();
            serverFailed();
        }
    }

    bool serverAway() const { return away_ && SteadyClock::now() < retryAt_; }

    void sendOrKeep(const SealedStep& step) {
        if (queued() == 0 && !serverAway()) {
            try {
                JournalConnection& server = serverConnection();
                server.inTransaction([&] { writeStep(server, step); });
                serverAnswered();
                return;
            } catch (const JournalError&) {
                connection_.reset();
                serverFailed();
            }
        }
        outbox_.keep(location_, step);
        const std::lock_guard lock(mutex_);
        ++queued_;
        queuedTests_.insert(step.testId);
    }

    // Sends the outbox in order, a batch per transaction, and removes each batch once the server has
    // committed it. Should the removal fail, the batch is sent again later, which changes nothing.
    void sendOutbox() {
        try {
            JournalConnection& server = serverConnection();
            for (;;) {
                const std::vector<Outbox::Entry> batch = outbox_.oldest(location_, StepsPerBatch);
                if (batch.empty()) {
                    break;
                }
                server.inTransaction([&] {
                    for (const Outbox::Entry& entry : batch) {
                        writeStep(server, entry.step);
                    }
                });
                outbox_.remove(batch);
                setQueued(outbox_.count(location_));
            }
            serverAnswered();
            const std::lock_guard lock(mutex_);
            queuedTests_.clear();
        } catch (const JournalError&) {
            connection_.reset();
            serverFailed();
        }
        done_.notify_all();
    }

    void serverAnswered() {
        away_ = false;
        backoff_ = settings_.firstRetry;
    }

    void serverFailed() {
        away_ = true;
        retryAt_ = SteadyClock::now() + backoff_;
        backoff_ = std::min(backoff_ * 2, settings_.longestRetry);
    }

    void setQueued(qint64 count) {
        const std::lock_guard lock(mutex_);
        queued_ = count;
    }

    // --- Telling the window.

    void tellOwner(std::function<void(StationJournal&)> tell) {
        const std::lock_guard lock(mutex_);
        StationJournal* owner = owner_;
        if (owner == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            owner, [owner, tell = std::move(tell)] { tell(*owner); }, Qt::QueuedConnection);
    }

    void fail(const QString& reason) {
        {
            const std::lock_guard lock(mutex_);
            if (failure_.isEmpty()) {
                failure_ = reason;
            }
        }
        if (reported_) {
            return;
        }
        reported_ = true;
        tellOwner([reason](StationJournal& owner) { Q_EMIT owner.writeFailed(reason); });
    }

    const QString location_;
    const StationInfo info_;
    const OutboxSettings settings_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> jobs_;
    std::uint64_t posted_ = 0;
    std::uint64_t completed_ = 0;
    bool stopping_ = false;
    bool ended_ = false;
    QString failure_;
    StationJournal* owner_;
    qint64 queued_ = 0;
    std::set<QString> queuedTests_;

    const bool server_;
    std::unique_ptr<JournalConnection> connection_;
    Outbox outbox_;
    QByteArray publicKey_;
    QString testId_;
    std::optional<SecretBytes> testKey_;
    bool reported_ = false;
    bool away_ = false;
    SteadyClock::time_point retryAt_{};
    std::chrono::milliseconds backoff_;

    std::thread thread_;
};

std::unique_ptr<StationJournal> StationJournal::openIfPresent(const QString& location, const StationInfo& info) {
    if (!isServerLocation(location) && !QFileInfo(location).isFile()) {
        return nullptr;
    }
    return std::make_unique<StationJournal>(location, info);
}

StationJournal::StationJournal(const QString& location, const StationInfo& info, QObject* parent)
    : StationJournal(location, info, OutboxSettings(), parent) {}

StationJournal::StationJournal(const QString& location, const StationInfo& info, const OutboxSettings& outbox,
                               QObject* parent)
    : QObject(parent), writer_(Writer::start(location, info, outbox, this)) {}

StationJournal::~StationJournal() {
    writer_->stop();
}

void StationJournal::testBegun(const belbin::TestBegun& test) {
    testId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDateTime started = localMoment(test.date, test.start);
    if (!started.isValid()) {
        started = QDateTime::currentDateTime();
    }
    BeginStep step{testId_,
                   isoWithOffset(started),
                   QString::fromStdString(test.dateText),
                   QString::fromStdString(test.startText),
                   utf8(test.code),
                   utf8(test.surname)};
    Writer* writer = writer_.get();
    writer->post([writer, step = std::move(step)] { writer->begin(step); });
}

void StationJournal::topicAnswered(const belbin::TopicAnswered& topic) {
    if (testId_.isEmpty()) {
        return;
    }
    TopicStep step{testId_, topic.topic, isoWithOffset(QDateTime::currentDateTime()),
                   encodeAnswers(topic.points, topic.struck)};
    Writer* writer = writer_.get();
    writer->post([writer, step = std::move(step)] { writer->topic(step); });
}

void StationJournal::testFinished(const belbin::TestFinished& result) {
    if (testId_.isEmpty()) {
        return;
    }
    FinishStep step{testId_, QString::fromStdString(result.endText),
                    isoWithOffset(endMoment(result.end, QDateTime::currentDateTime())),
                    static_cast<int>(std::lround(result.durationMinutes * 60.0)), encodeTotals(result.totals)};
    Writer* writer = writer_.get();
    writer->post([writer, step = std::move(step)] { writer->finish(step); });
}

bool StationJournal::flush(int timeoutMs) {
    return writer_->flush(timeoutMs, false);
}

bool StationJournal::waitUntilDelivered(int timeoutMs) {
    return writer_->flush(timeoutMs, true);
}

QString StationJournal::failure() const {
    return writer_->failure();
}

bool StationJournal::isTestQueued() const {
    return !testId_.isEmpty() && writer_->isQueued(testId_);
}

qint64 StationJournal::queuedSteps() const {
    return writer_->queuedSteps();
}

} // namespace journal
