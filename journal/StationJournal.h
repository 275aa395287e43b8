// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/JournalLocation.h"
#include "testlogic/TestJournal.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace journal {

class SerialWorker;

// Who writes: the station's host name and the program's version.
struct StationInfo {
    QString station;
    QString programVersion;
    static StationInfo thisStation();
};

// The fingerprint of the journal's key the station was given (its setting journal/fingerprint), empty when
// none was: then the station trusts the key it meets first.
QString configuredJournalFingerprint();

// How a station keeps what the journal does not take at once, and which journal key it writes to.
struct OutboxSettings {
    QString path = defaultOutboxPath();
    // The fingerprint of the only key the station writes to; empty: the key the journal has at the first
    // contact, remembered in the outbox.
    QString journalFingerprint = configuredJournalFingerprint();
    // After a failed attempt the server is tried again this much later, twice as late after each further
    // failure, never later than longestRetry.
    std::chrono::milliseconds firstRetry{1000};
    std::chrono::milliseconds longestRetry{30000};
    // How long closing tries the journal, for the steps handed over and one last attempt to send the outbox;
    // whatever is not sent by then stays in the outbox for the next start.
    std::chrono::milliseconds closeWait{5000};
};

// The station's side of the journal. Each call is stamped with the time on the calling thread and handed
// to a writer thread with its own connection (SerialWorker), so the window never waits for a disk or a
// network; there each step is sealed (SealedStep) and handed to the journal in order (DeliveryQueue), which
// writes it to a file or a server (StepDelivery) or keeps it in the outbox. Every
// step is its own transaction, written so that writing it again changes nothing. The station can write a
// test's values but never read them back: they are sealed to the journal's public key, and the key of a
// test is forgotten when it ends.
//
// A step the journal does not take (a full or read-only disk, a file locked, moved or removed, a server
// down, gone or not answering within its time limits) goes into the station's outbox on the local disk, and
// so does every later step until the outbox is empty again, so the journal gets them in order and a test
// has no hole. The outbox is sent in the background, again and again with a growing pause while the
// program runs, once more when it closes and again at the next start; a step leaves it only once the
// journal has committed it. A test counts as complete only when its seven topics are in the journal.
//
// A journal file is checked before every step: when the file at the location is no longer the one opened
// (moved, removed, replaced) or its write-ahead log was removed, what the open connection still holds is
// folded into the file it has open and the connection is closed, so nothing is ever written into a file
// nobody will find. The log is folded into the file at the end of every test and at close, so that the
// file alone holds every finished test.
//
// The station writes to one journal key only (JournalKeyPin): the one it met first, or the one of the
// fingerprint it was given. A journal that shows another key, whether somebody put it there or replaced the
// file, gets nothing, and the result says so.
class StationJournal : public QObject, public belbin::TestJournal {
    Q_OBJECT
public:
    // The journal at location, or nothing when no journal file is there: a station nobody set up keeps
    // nothing and makes no file. A server location always gives a writer; the server is tried in the
    // background.
    static std::unique_ptr<StationJournal> openIfPresent(const JournalLocation& location,
                                                         const StationInfo& info = StationInfo::thisStation());
    // As openIfPresent, but a journal somebody chose and that is not there gives a writer too, which says
    // at every test's result that the journal is missing and where it was looked for.
    static std::unique_ptr<StationJournal> openForStation(const JournalChoice& choice,
                                                          const StationInfo& info = StationInfo::thisStation());

    StationJournal(const JournalLocation& location, const StationInfo& info, QObject* parent = nullptr);
    StationJournal(const JournalLocation& location, const StationInfo& info, const OutboxSettings& outbox,
                   QObject* parent = nullptr);
    // Tries the journal for at most the outbox's closeWait (or, should a connection be under way then, the
    // time a connection may take) with the steps handed over and once more with the outbox; every step
    // handed over is then in the journal or in the outbox, so the program's exit loses no topic. Joins the
    // writer thread: nothing of the writer outlives it. What is still in the outbox stays there for the
    // next start.
    ~StationJournal() override;

    void testBegun(const belbin::TestBegun& test) override;
    void topicAnswered(const belbin::TopicAnswered& topic) override;
    void testFinished(const belbin::TestFinished& result) override;
    bool keepsObserverTests() const override { return true; }

    // Waits until every write handed over so far is in the journal, in the outbox or has failed; false when
    // timeoutMs passed first.
    bool flush(int timeoutMs = -1);
    // Waits until every write handed over so far is in the journal and the outbox is empty; false when
    // timeoutMs passed first.
    bool waitUntilDelivered(int timeoutMs = -1);
    // Why the rest of the current test cannot be written (as writeFailed said), empty while nothing is lost.
    QString failure() const;
    // Whether a step of the current test (the one begun last) waits in the outbox for the server.
    bool isTestQueued() const;
    // The steps waiting in the outbox for this journal, of any test.
    qint64 queuedSteps() const;

Q_SIGNALS:
    // Emitted on this object's thread, at most once per test, when the rest of the test can never be written
    // (it cannot be sealed, or the journal no longer holds the test); the reason is Russian and names no
    // person.
    void writeFailed(const QString& reason);
    // Emitted on this object's thread once the end of the current test has been handled and the test is
    // still, wholly or in part, in the outbox: the result shows, and the server will get it later.
    void resultQueued();
    // The same for a journal file: which steps of the test wait ("темы 3–7 и окончание теста") and why.
    void resultWaiting(const QString& missing, const QString& reason);
    // Emitted at most once per test when the journal file or its log changed under the writer (what, in
    // Russian); what was written before stays in the file the writer had open.
    void journalFileChanged(const QString& what);
    // Emitted at most once per test, instead of writeFailed, resultQueued or resultWaiting, when the journal's
    // key is not the one the station is pinned to: nothing of the test went to that journal. Its steps,
    // sealed to the pinned key, wait in the outbox for the journal of that key.
    void journalKeyChanged();

private:
    class Recorder;
    void post(std::function<void(Recorder&)> job);
    void scheduleRetry();

    const StationInfo info_;
    const std::chrono::milliseconds closeWait_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<SerialWorker> worker_;
    QString testId_;
};

} // namespace journal
