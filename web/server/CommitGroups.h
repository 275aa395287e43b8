// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Steps of many requests committed together: while one transaction of the process is being committed, the steps
// that arrive wait, and the next request to find the journal free writes all of them in one transaction, so that
// a commit (a sync to the disk) serves a whole group instead of one step. Each step runs under its own savepoint:
// a step that refuses is left out alone and its refusal goes back to its own request; a journal that fails fails
// every step of the group, and nothing is answered as written before its commit.
//
// The station's sequence numbers are read once for a group, which locks the station's row until the commit (so that
// no other process takes the same numbers), handed to its steps in turn and stored once at its end; a step that
// refuses gives its numbers back, so that no number is skipped.

#include <QString>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace journal {
class JournalConnection;
}

namespace web {

// What a step of a group writes with: the group's connection and the station's next numbers.
class GroupStep {
public:
    GroupStep(journal::JournalConnection& journal, qint64& lastSequence)
        : journal_(journal), lastSequence_(lastSequence) {}

    journal::JournalConnection& journal() { return journal_; }
    qint64 nextSequence() { return ++lastSequence_; }

private:
    journal::JournalConnection& journal_;
    qint64& lastSequence_;
};

class CommitGroups {
public:
    // A JournalError means the journal failed, any other exception that the step refuses.
    using Step = std::function<void(GroupStep&)>;

    explicit CommitGroups(QString stationId) : stationId_(std::move(stationId)) {}

    // Returns once step is committed, or rethrows what kept it from the journal. journal is the calling thread's
    // connection, which writes the group when this call is the one to write it.
    void write(journal::JournalConnection& journal, Step step);

private:
    struct Waiting {
        Step step;
        std::exception_ptr outcome;
        bool done = false;
    };
    void writeGroup(journal::JournalConnection& journal, const std::vector<Waiting*>& group) const;
    void writeSteps(journal::JournalConnection& journal, const std::vector<Waiting*>& group) const;

    QString stationId_;
    std::mutex mutex_;
    std::condition_variable committed_;
    std::vector<Waiting*> arrived_;
    bool writing_ = false;
};

} // namespace web
