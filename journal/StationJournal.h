#pragma once

#include "TestJournal.h"

#include <QObject>
#include <QString>

#include <memory>

namespace journal {

// Who writes: the station's host name and the program's version.
struct StationInfo {
    QString station;
    QString programVersion;
    static StationInfo thisStation();
};

// The station's side of the journal. Each call is stamped with the time on the calling thread and handed
// to a writer thread with its own connection, so the window never waits for the disk. Every step is its
// own transaction, written so that writing it again changes nothing. A failure never reaches the caller:
// the first one of each test is reported once through writeFailed, and what was written before stays as
// it was. The station can write a test's values but never read them back: they are sealed to the
// journal's public key, and the key of a test is forgotten when it ends.
class StationJournal : public QObject, public belbin::TestJournal {
    Q_OBJECT
public:
    // The journal at path, or nothing when no journal is there: a station nobody set up keeps nothing and
    // makes no file.
    static std::unique_ptr<StationJournal> openIfPresent(const QString& path,
                                                         const StationInfo& info = StationInfo::thisStation());

    StationJournal(const QString& path, const StationInfo& info, QObject* parent = nullptr);
    // Waits for the writes already handed over (the program's exit loses no topic).
    ~StationJournal() override;

    void testBegun(const belbin::TestBegun& test) override;
    void topicAnswered(const belbin::TopicAnswered& topic) override;
    void testFinished(const belbin::TestFinished& result) override;

    // Waits until every write handed over so far is on disk or has failed; false when timeoutMs passed first.
    bool flush(int timeoutMs = -1);
    // The reason of the first failure of the current test, empty when there was none.
    QString failure() const;

Q_SIGNALS:
    // Emitted on this object's thread, at most once per test; the reason is Russian and names no person.
    void writeFailed(const QString& reason);

private:
    class Writer;
    std::unique_ptr<Writer> writer_;
    QString testId_;
};

} // namespace journal
