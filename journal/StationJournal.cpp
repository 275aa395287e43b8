// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StationJournal.h"

#include "journal/Crypto.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"
#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"
#include "journal/Outbox.h"
#include "journal/Payload.h"
#include "journal/StatementDeadline.h"
#include "journal/Timestamp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>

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
// added only when not there, and the end only to a test not yet complete. A test is complete only with its
// seven topics. False when a topic or the end belongs to a test the journal does not hold (deleted by the
// conductor meanwhile): that step can never be written.
bool writeStep(JournalConnection& journal, const SealedStep& step) {
    if (step.step == SealedStep::Begun) {
        journal.run(QStringLiteral("INSERT INTO tests (id, station, program_version, date_text, start_text, "
                                   "started_at, sealed_key, code, surname) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                   "ON CONFLICT (id) DO NOTHING"),
                    step.values);
        return true;
    }
    QSqlQuery test = journal.run(QStringLiteral("SELECT count(*) FROM tests WHERE id = ?"), {step.testId});
    if (!test.next() || test.value(0).toInt() == 0) {
        return false;
    }
    if (step.step == SealedStep::Finished) {
        journal.run(QStringLiteral("UPDATE tests SET end_text = ?, finished_at = ?, duration_s = ?, totals = ?, "
                                   "complete = CASE WHEN (SELECT count(*) FROM topics WHERE topics.test_id = "
                                   "tests.id) = 7 THEN 1 ELSE 0 END WHERE id = ? AND complete = 0"),
                    step.values);
    } else {
        journal.run(QStringLiteral("INSERT INTO topics (test_id, topic, answered_at, answers) VALUES (?, ?, ?, ?) "
                                   "ON CONFLICT (test_id, topic) DO NOTHING"),
                    step.values);
    }
    return true;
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

// Which file is at a path: a file moved away, removed or replaced has another identity or none.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || (status.st_mode & S_IFMT) != S_IFREG) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// A server statement that waits longer than this (for a lock, or for a server that does not answer) is
// given up, and the step goes to the outbox.
constexpr int ServerStatementLimitMs = 5000;
constexpr int ServerLockLimitMs = 3000;
// The client's own limit on a transaction, beyond the server's, for a server that does not answer at all.
constexpr int ServerDeadlineMarginMs = 2000;

using SteadyClock = std::chrono::steady_clock;

// Steps sent to the server in one transaction when the outbox is emptied.
constexpr int StepsPerBatch = 100;

} // namespace

StationInfo StationInfo::thisStation() {
    return {QSysInfo::machineHostName(), QStringLiteral(BELBIN_PROGRAM_VERSION)};
}

// Owns the writer thread, which holds it too, so that a thread still waiting for a journal when the station
// closes can be left to end on its own. The queue, the counters, the failure and the outbox's state are
// shared under the mutex; the connections, the keys, the outbox file and what the writer knows of the
// current test's steps belong to the writer thread alone.
class StationJournal::Writer : public std::enable_shared_from_this<Writer> {
public:
    static std::shared_ptr<Writer> start(const QString& location, const StationInfo& info,
                                         const OutboxSettings& settings, StationJournal* owner) {
        std::shared_ptr<Writer> writer(new Writer(location, info, settings, owner));
        // A job like the steps, so that waiting for the writer waits for it too.
        writer->post([raw = writer.get()] { raw->startUp(); });
        writer->thread_ = std::thread([writer] { writer->run(); });
        return writer;
    }

    // Lets the thread finish the steps handed over, each written or kept in the outbox within the journal's
    // time limits, then waits at most the outbox's closeWait for one more attempt to send the outbox.
    void stop() {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
        done_.wait(lock, [&] { return completed_ >= posted_ || ended_; });
        const bool ended = done_.wait_for(lock, settings_.closeWait, [&] { return ended_; });
        owner_ = nullptr;
        lock.unlock();
        if (!ended) {
            // Every step handed over is in the journal or in the outbox; the next start sends what is left.
            thread_.detach();
            return;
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
        changeReported_ = false;
        waiting_.clear();
        waitReason_.clear();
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
        if (server_ ? !isQueued(step.testId) : waiting_.empty()) {
            foldLog(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
            return;
        }
        if (server_) {
            tellOwner([testId = step.testId](StationJournal& owner) {
                if (owner.testId_ == testId) {
                    Q_EMIT owner.resultQueued();
                }
            });
            return;
        }
        QString reason = waitReason_;
        if (holdsUnsavedOf(step.testId)) {
            reason += QStringLiteral("; сохранить их на диске станции тоже не удалось (%1), поэтому не закрывайте "
                                     "станцию, пока журнал не станет доступен")
                          .arg(outboxFailure_);
        }
        tellOwner([testId = step.testId, missing = stepsInWords(waiting_), reason](StationJournal& owner) {
            if (owner.testId_ == testId) {
                Q_EMIT owner.resultWaiting(missing, reason);
            }
        });
    }

private:
    Writer(const QString& location, const StationInfo& info, const OutboxSettings& settings, StationJournal* owner)
        : location_(location), info_(info), settings_(settings), owner_(owner), server_(isServerLocation(location)),
          outbox_(settings.path), backoff_(settings.firstRetry), foundAtStart_(QFileInfo(location).isFile()) {
        if (server_) {
            deadline_.emplace(std::chrono::milliseconds(ServerStatementLimitMs + ServerDeadlineMarginMs));
        }
    }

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
        if (queued() > 0) {
            sendOutbox(); // once more before the program ends
        }
        testKey_.reset();
        closeConnection();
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
    bool retryDue() const { return queued_ > 0 && SteadyClock::now() >= retryAt_; }

    // Seals a step and writes it or keeps it; false when it cannot be sealed.
    bool handle(const std::function<SealedStep()>& seal) {
        std::optional<SealedStep> step;
        try {
            step.emplace(seal());
        } catch (const JournalError& error) {
            closeConnection();
            fail(server_ ? error.reason() : explained(error));
            return false;
        } catch (const std::exception&) {
            fail(QStringLiteral("внутренняя ошибка записи"));
            return false;
        }
        if (queued() == 0 && !journalAway()) {
            try {
                writeInOrder({*step});
                journalAnswered();
                return true;
            } catch (const JournalError& error) {
                journalFailed(error);
            }
        }
        keep(*step);
        return true;
    }

    // The journal's public key, from the journal itself or, for a journal away, as the outbox remembers it.
    const QByteArray& journalKey() {
        if (!publicKey_.isEmpty()) {
            return publicKey_;
        }
        std::optional<JournalError> failed;
        if (!journalAway()) {
            try {
                journalConnection();
                return publicKey_;
            } catch (const JournalError& error) {
                journalFailed(error);
                failed = error;
            }
        }
        if (const std::optional<QByteArray> remembered = outbox_.publicKey(location_)) {
            publicKey_ = *remembered;
            return publicKey_;
        }
        // A server that answered with a damaged journal says so, also while it waits to be tried again; only one
        // that did not answer is unreachable.
        if (server_ && !failed && journalAway()) {
            failed = lastError_;
        }
        if (server_ && (!failed || failed->kind() == JournalError::Kind::Unreachable)) {
            throw JournalError(JournalError::Kind::Unreachable,
                               QStringLiteral("сервер журнала недоступен, а станция еще ни разу с ним не соединялась"));
        }
        throw failed.value_or(JournalError(JournalError::Kind::NoJournal, QString()));
    }

    JournalConnection& journalConnection() { return server_ ? serverConnection() : fileConnection(); }

    // Writes the steps in one transaction, in order. A step of a test the journal no longer holds is left
    // out, and so is every step of that test still in the outbox.
    void writeInOrder(const std::vector<SealedStep>& steps) {
        JournalConnection& journal = journalConnection();
        std::set<QString> gone;
        const auto transaction = [&] {
            journal.inTransaction([&] {
                for (const SealedStep& step : steps) {
                    if (!writeStep(journal, step)) {
                        gone.insert(step.testId);
                    }
                }
            });
        };
        if (deadline_) {
            deadline_->guard(journal.driverHandle(), transaction);
        } else {
            transaction();
        }
        rememberLog();
        for (const QString& testId : gone) {
            testGone(testId);
        }
    }

    void testGone(const QString& testId) {
        outbox_.removeTest(location_, testId);
        if (testId != testId_) {
            return;
        }
        testKey_.reset();
        waiting_.clear();
        fail(changeReported_
                 ? QStringLiteral("файл журнала заменен другим, в котором этого теста нет, и тест дальше не "
                                  "записывается; если результат нужен, проведите тест заново")
                 : QStringLiteral("тест удален из журнала в программе ведущего, пока он шел, и дальше не "
                                  "записывается; если результат нужен, проведите тест заново"));
    }

    // In the outbox, on the disk when it returns; should the outbox fail too, in memory, behind what is on the
    // disk, until the outbox or the journal takes it.
    void keep(const SealedStep& step) {
        unsaved_.push_back(step);
        saveUnsaved();
        if (step.testId == testId_) {
            waiting_.insert(step.step);
        }
        // A test that waits behind an earlier one waits for the same reason.
        if (waitReason_.isEmpty()) {
            waitReason_ = lastFailure_;
        }
        const std::lock_guard lock(mutex_);
        ++queued_;
        queuedTests_.insert(step.testId);
    }

    void saveUnsaved() {
        try {
            while (!unsaved_.empty()) {
                outbox_.keep(location_, unsaved_.front());
                unsaved_.pop_front();
            }
            if (!publicKey_.isEmpty()) {
                outbox_.keepPublicKey(location_, publicKey_);
            }
        } catch (const JournalError& error) {
            outboxFailure_ = error.reason();
        }
    }

    bool holdsUnsavedOf(const QString& testId) const {
        return std::any_of(unsaved_.begin(), unsaved_.end(),
                           [&](const SealedStep& step) { return step.testId == testId; });
    }

    // --- A journal file.

    QString logPath() const { return location_ + QStringLiteral("-wal"); }

    JournalConnection& fileConnection() {
        if (connection_ && changedUnderneath()) {
            closeConnection();
        }
        if (!connection_) {
            if (!QFileInfo(location_).isFile()) {
                throw JournalError(JournalError::Kind::NoJournal, QString());
            }
            std::unique_ptr<JournalConnection> opened = JournalConnection::openExisting(location_);
            publicKey_ = loadKeys(*opened).publicKey;
            connection_ = std::move(opened);
            opened_ = identityOf(location_);
            log_ = identityOf(logPath());
        }
        return *connection_;
    }

    // Whether the file at the location is no longer the one the connection has open, or its log was
    // removed or replaced (the connection would go on writing into a log nobody will find).
    bool changedUnderneath() {
        const std::optional<FileIdentity> now = identityOf(location_);
        if (now != opened_) {
            fileChanged(now ? QStringLiteral("файл журнала заменен другим файлом") : explainedAbsence());
            return true;
        }
        if (log_ && identityOf(logPath()) != log_) {
            fileChanged(QStringLiteral("файл «%1» рядом с журналом удален или заменен другой программой")
                            .arg(QFileInfo(logPath()).fileName()));
            return true;
        }
        return false;
    }

    void rememberLog() {
        if (!server_ && !log_) {
            log_ = identityOf(logPath());
        }
    }

    // Folds the log into the file the connection has open, wherever that file is now. A fold that cannot
    // be done now (a reader holds an old snapshot) is done at the next end of a test or at close.
    void foldLog(const QString& checkpoint) {
        if (server_ || !connection_) {
            return;
        }
        try {
            connection_->run(checkpoint);
        } catch (const JournalError&) {
        }
    }

    void closeConnection() {
        foldLog(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        connection_.reset();
        log_.reset();
    }

    QString explainedAbsence() const {
        if (QFileInfo(location_).isDir()) {
            return QStringLiteral("на месте файла журнала теперь папка");
        }
        if (!foundAtStart_) {
            return QStringLiteral("журнала нет по пути «%1»: создайте его (VELTJournal init) или укажите верный путь "
                                  "в переменной VELT_JOURNAL или в настройках станции")
                .arg(QDir::toNativeSeparators(location_));
        }
        return QStringLiteral("файл журнала удален или перемещен");
    }

    // What the file and its disk say is more telling than SQLite's code, which for a full or read-only
    // disk often names only the step that failed.
    QString explained(const JournalError& error) const {
        const QFileInfo file(location_);
        if (!file.isFile()) {
            return explainedAbsence();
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

    void fileChanged(const QString& what) {
        if (changeReported_) {
            return;
        }
        changeReported_ = true;
        tellOwner([what](StationJournal& owner) { Q_EMIT owner.journalFileChanged(what); });
    }

    // --- A journal on a server.

    JournalConnection& serverConnection() {
        if (!connection_) {
            std::unique_ptr<JournalConnection> opened = JournalConnection::openExisting(location_);
            // A statement that waits for a lock or for a server that stopped answering ends, so that the
            // station keeps the step instead of waiting with it.
            opened->run(QStringLiteral("SET statement_timeout = %1").arg(ServerStatementLimitMs));
            opened->run(QStringLiteral("SET lock_timeout = %1").arg(ServerLockLimitMs));
            publicKey_ = loadKeys(*opened).publicKey;
            connection_ = std::move(opened);
            outbox_.keepPublicKey(location_, publicKey_);
        }
        return *connection_;
    }

    // --- Both.

    // At the start: sends what an earlier run left, or learns the server's key while it is there.
    void startUp() {
        try {
            setQueued(outbox_.count(location_));
        } catch (const JournalError& error) {
            fail(error.reason());
        }
        if (queued() > 0) {
            sendOutbox();
            return;
        }
        if (server_) {
            try {
                serverConnection();
            } catch (const JournalError& error) {
                journalFailed(error);
            }
        }
    }

    bool journalAway() const { return away_ && SteadyClock::now() < retryAt_; }

    // Sends the outbox in order, a batch per transaction, and removes each batch once the journal has
    // committed it. Should the removal fail, the batch is sent again later, which changes nothing.
    void sendOutbox() {
        saveUnsaved();
        try {
            for (;;) {
                const std::vector<Outbox::Entry> batch = outbox_.oldest(location_, StepsPerBatch);
                if (batch.empty()) {
                    break;
                }
                std::vector<SealedStep> steps;
                for (const Outbox::Entry& entry : batch) {
                    steps.push_back(entry.step);
                }
                writeInOrder(steps);
                outbox_.remove(batch);
                delivered(steps);
            }
            // What even the outbox did not take goes straight to the journal, once the outbox is empty.
            if (!unsaved_.empty()) {
                const std::vector<SealedStep> steps(unsaved_.begin(), unsaved_.end());
                writeInOrder(steps);
                unsaved_.clear();
                delivered(steps);
            }
            journalAnswered();
            const std::lock_guard lock(mutex_);
            queuedTests_.clear();
        } catch (const JournalError& error) {
            journalFailed(error);
        }
        done_.notify_all();
    }

    void delivered(const std::vector<SealedStep>& steps) {
        for (const SealedStep& step : steps) {
            if (step.testId == testId_) {
                waiting_.erase(step.step);
            }
        }
        setQueued(outbox_.count(location_) + static_cast<qint64>(unsaved_.size()));
    }

    void journalAnswered() {
        away_ = false;
        backoff_ = settings_.firstRetry;
    }

    // The step waits in the outbox with every later one; the journal is tried again after a pause.
    void journalFailed(const JournalError& error) {
        const QString reason = server_ ? error.reason() : explained(error);
        closeConnection();
        away_ = true;
        lastError_ = error;
        retryAt_ = SteadyClock::now() + backoff_;
        backoff_ = std::min(backoff_ * 2, settings_.longestRetry);
        lastFailure_ = reason;
        if (waitReason_.isEmpty()) {
            waitReason_ = reason;
        }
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
    std::optional<StatementDeadline> deadline_; // for a server
    Outbox outbox_;
    QByteArray publicKey_;
    QString testId_;
    std::optional<SecretBytes> testKey_;
    std::set<int> waiting_;                 // the current test's steps in the outbox
    QString lastFailure_;                   // why the journal last did not take a step
    std::optional<JournalError> lastError_; // the failure behind it
    QString waitReason_;                    // why the current test's steps wait
    std::deque<SealedStep> unsaved_;        // steps neither the journal nor the outbox took, in order
    QString outboxFailure_;                 // why the outbox last did not take a step
    bool reported_ = false;
    bool changeReported_ = false;
    bool away_ = false;
    SteadyClock::time_point retryAt_{};
    std::chrono::milliseconds backoff_;

    // The journal file the connection has open, and its log once there is one.
    std::optional<FileIdentity> opened_;
    std::optional<FileIdentity> log_;
    // Whether a file was at the location when the writer began: what is missing later was removed.
    const bool foundAtStart_;

    std::thread thread_;
};

std::unique_ptr<StationJournal> StationJournal::openIfPresent(const QString& location, const StationInfo& info) {
    if (!isServerLocation(location) && !QFileInfo(location).isFile()) {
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
