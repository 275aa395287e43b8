#pragma once

#include "JournalLocation.h"
#include "TestJournal.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace journal {

// Who writes: the station's host name and the program's version.
struct StationInfo {
    QString station;
    QString programVersion;
    static StationInfo thisStation();
};

// How a station writing to a server keeps what the server does not take at once.
struct OutboxSettings {
    QString path = defaultOutboxPath();
    // After a failed attempt the server is tried again this much later, twice as late after each further
    // failure, never later than longestRetry.
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds longestRetry{30000};
    // How long closing waits for the last attempt to send; whatever is not sent by then stays in the
    // outbox for the next start.
    std::chrono::milliseconds closeWait{5000};
};

// The station's side of the journal. Each call is stamped with the time on the calling thread and handed
// to a writer thread with its own connection, so the window never waits for a disk or a network. Every
// step is its own transaction, written so that writing it again changes nothing. The station can write a
// test's values but never read them back: they are sealed to the journal's public key, and the key of a
// test is forgotten when it ends.
//
// A journal file: a failure never reaches the caller; the first one of each test is reported once through
// writeFailed, and what was written before stays as it was.
//
// A journal on a server: a step the server does not take (it is down, the network is gone, it does not
// answer in time) goes into the station's outbox on the local disk, and so does every later step until the
// outbox is empty again, so the server gets them in order. The outbox is sent in the background, again and
// again with a growing pause while the program runs, once more when it closes and again at the next start;
// a step leaves it only once the server has committed it. writeFailed then means that a step could not be
// kept at all (the outbox cannot be written, or the server was never reached and its key is unknown).
class StationJournal : public QObject, public belbin::TestJournal {
    Q_OBJECT
public:
    // The journal at location, or nothing when no journal file is there: a station nobody set up keeps
    // nothing and makes no file. A server location always gives a writer; the server is tried in the
    // background.
    static std::unique_ptr<StationJournal> openIfPresent(const QString& location,
                                                         const StationInfo& info = StationInfo::thisStation());

    StationJournal(const QString& location, const StationInfo& info, QObject* parent = nullptr);
    StationJournal(const QString& location, const StationInfo& info, const OutboxSettings& outbox,
                   QObject* parent = nullptr);
    // Waits for the writes already handed over (the program's exit loses no topic). For a server, it waits at
    // most the outbox's closeWait for one more attempt to send; what is still in the outbox stays there.
    ~StationJournal() override;

    void testBegun(const belbin::TestBegun& test) override;
    void topicAnswered(const belbin::TopicAnswered& topic) override;
    void testFinished(const belbin::TestFinished& result) override;

    // Waits until every write handed over so far is in the journal, in the outbox or has failed; false when
    // timeoutMs passed first.
    bool flush(int timeoutMs = -1);
    // Waits until every write handed over so far is in the journal and the outbox is empty; false when
    // timeoutMs passed first.
    bool waitUntilDelivered(int timeoutMs = -1);
    // The reason of the first failure of the current test, empty when there was none.
    QString failure() const;
    // Whether a step of the current test (the one begun last) waits in the outbox for the server.
    bool isTestQueued() const;
    // The steps waiting in the outbox for this journal, of any test.
    qint64 queuedSteps() const;

Q_SIGNALS:
    // Emitted on this object's thread, at most once per test; the reason is Russian and names no person.
    void writeFailed(const QString& reason);
    // Emitted on this object's thread once the end of the current test has been handled and the test is
    // still, wholly or in part, in the outbox: the result shows, and the server will get it later.
    void resultQueued();

private:
    class Writer;
    std::shared_ptr<Writer> writer_;
    QString testId_;
};

} // namespace journal
