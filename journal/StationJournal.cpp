#include "StationJournal.h"

#include "Crypto.h"
#include "JournalDatabase.h"
#include "JournalError.h"
#include "JournalKeys.h"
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

} // namespace

StationInfo StationInfo::thisStation() {
    return {QSysInfo::machineHostName(), QStringLiteral(BELBIN_PROGRAM_VERSION)};
}

// Owns the writer thread. The queue, the counters and the failure are shared under the mutex; the
// connection, the public key and the key of the current test belong to the writer thread alone.
class StationJournal::Writer {
public:
    Writer(const QString& path, const StationInfo& info, StationJournal* owner)
        : path_(path), info_(info), owner_(owner), thread_([this] { run(); }) {}

    ~Writer() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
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

    bool flush(int timeoutMs) {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = posted_;
        const auto written = [&] { return completed_ >= target; };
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

    void begin(const BeginStep& step) {
        {
            const std::lock_guard lock(mutex_);
            failure_.clear();
        }
        reported_ = false;
        testId_ = step.testId;
        testKey_.emplace(makeTestKey());
        attempt([&](JournalConnection& connection) {
            const SecretBytes& key = *testKey_;
            connection.run(QStringLiteral("INSERT INTO tests (id, station, program_version, date_text, start_text, "
                                          "started_at, sealed_key, code, surname) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                          "ON CONFLICT (id) DO NOTHING"),
                           {step.testId, info_.station, info_.programVersion, step.dateText, step.startText,
                            step.startedAt, sealTestKey(key, publicKey_), encryptValue(step.code, key),
                            encryptValue(step.surname, key)});
        });
    }

    void topic(const TopicStep& step) {
        if (!holdsKeyOf(step.testId)) {
            return;
        }
        attempt([&](JournalConnection& connection) {
            connection.run(
                QStringLiteral("INSERT INTO topics (test_id, topic, answered_at, answers) VALUES (?, ?, ?, ?) "
                               "ON CONFLICT (test_id, topic) DO NOTHING"),
                {step.testId, step.topic, step.answeredAt, encryptValue(step.answers, *testKey_)});
        });
    }

    void finish(const FinishStep& step) {
        if (!holdsKeyOf(step.testId)) {
            return;
        }
        attempt([&](JournalConnection& connection) {
            connection.run(QStringLiteral("UPDATE tests SET end_text = ?, finished_at = ?, duration_s = ?, totals = ?, "
                                          "complete = 1 WHERE id = ? AND complete = 0"),
                           {step.endText, step.finishedAt, step.durationSeconds, encryptValue(step.totals, *testKey_),
                            step.testId});
        });
        testKey_.reset();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) {
                    break;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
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
        testKey_.reset();
        connection_.reset();
    }

    bool holdsKeyOf(const QString& testId) const { return testKey_.has_value() && testId == testId_; }

    JournalConnection& connection() {
        if (!connection_) {
            std::unique_ptr<JournalConnection> opened = JournalConnection::openExisting(path_);
            publicKey_ = loadKeys(*opened).publicKey;
            connection_ = std::move(opened);
        }
        return *connection_;
    }

    void attempt(const std::function<void(JournalConnection&)>& write) {
        try {
            // An open connection goes on writing into a file removed meanwhile, where nobody will find it.
            if (!QFileInfo::exists(path_)) {
                throw JournalError(JournalError::Kind::NoJournal, QString());
            }
            JournalConnection& journal = connection();
            journal.inTransaction([&] { write(journal); });
        } catch (const JournalError& error) {
            // Opened again for the next step, which never makes a file that was removed meanwhile.
            connection_.reset();
            fail(explained(error));
        } catch (const std::exception&) {
            connection_.reset();
            fail(QStringLiteral("внутренняя ошибка записи"));
        }
    }

    // What the file and its disk say is more telling than SQLite's code, which for a full or read-only
    // disk often names only the step that failed.
    QString explained(const JournalError& error) const {
        const QFileInfo file(path_);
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
        StationJournal* owner = owner_;
        QMetaObject::invokeMethod(
            owner, [owner, reason] { Q_EMIT owner->writeFailed(reason); }, Qt::QueuedConnection);
    }

    const QString path_;
    const StationInfo info_;
    StationJournal* const owner_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> jobs_;
    std::uint64_t posted_ = 0;
    std::uint64_t completed_ = 0;
    bool stopping_ = false;
    QString failure_;

    std::unique_ptr<JournalConnection> connection_;
    QByteArray publicKey_;
    QString testId_;
    std::optional<SecretBytes> testKey_;
    bool reported_ = false;

    std::thread thread_; // last: it starts once everything above is in place
};

std::unique_ptr<StationJournal> StationJournal::openIfPresent(const QString& path, const StationInfo& info) {
    if (!QFileInfo(path).isFile()) {
        return nullptr;
    }
    return std::make_unique<StationJournal>(path, info);
}

StationJournal::StationJournal(const QString& path, const StationInfo& info, QObject* parent)
    : QObject(parent), writer_(std::make_unique<Writer>(path, info, this)) {}

StationJournal::~StationJournal() {
    writer_.reset();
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
    return writer_->flush(timeoutMs);
}

QString StationJournal::failure() const {
    return writer_->failure();
}

} // namespace journal
