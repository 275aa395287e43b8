// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Steps of many requests committed together: while one transaction of the process is being committed, the steps
// that arrive wait, and the next request to find the journal free writes all of them in one transaction, so that
// a commit (a sync to the disk) serves a whole group instead of one step. Each step runs under its own savepoint:
// a step that refuses is left out alone and its refusal goes back to its own request; a journal that fails fails
// every step of the group, and nothing is answered as written before its commit.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace journal {
class JournalConnection;
}

namespace web {

class CommitGroups {
public:
    // Writes on the connection it is given; a JournalError means the journal failed, any other exception that the
    // step refuses.
    using Step = std::function<void(journal::JournalConnection&)>;

    // Returns once step is committed, or rethrows what kept it from the journal. journal is the calling thread's
    // connection, which writes the group when this call is the one to write it.
    void write(journal::JournalConnection& journal, Step step);

private:
    struct Waiting {
        Step step;
        std::exception_ptr outcome;
        bool done = false;
    };
    static void writeGroup(journal::JournalConnection& journal, const std::vector<Waiting*>& group);

    std::mutex mutex_;
    std::condition_variable committed_;
    std::vector<Waiting*> arrived_;
    bool writing_ = false;
};

} // namespace web
