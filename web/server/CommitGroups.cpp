// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/server/CommitGroups.h"

#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"

namespace web {

void CommitGroups::write(journal::JournalConnection& journal, Step step) {
    Waiting mine{std::move(step), nullptr, false};
    std::unique_lock lock(mutex_);
    arrived_.push_back(&mine);
    while (!mine.done) {
        if (writing_) {
            committed_.wait(lock);
            continue;
        }
        writing_ = true;
        std::vector<Waiting*> group;
        group.swap(arrived_);
        lock.unlock();
        writeGroup(journal, group);
        lock.lock();
        writing_ = false;
        for (Waiting* waiting : group) {
            waiting->done = true;
        }
        committed_.notify_all();
    }
    if (mine.outcome) {
        std::rethrow_exception(mine.outcome);
    }
}

void CommitGroups::writeGroup(journal::JournalConnection& journal, const std::vector<Waiting*>& group) {
    try {
        journal.inTransaction([&] {
            for (Waiting* waiting : group) {
                journal.run(QStringLiteral("SAVEPOINT step"));
                try {
                    waiting->step(journal);
                } catch (const journal::JournalError&) {
                    throw;
                } catch (...) {
                    waiting->outcome = std::current_exception();
                    journal.run(QStringLiteral("ROLLBACK TO SAVEPOINT step"));
                }
                journal.run(QStringLiteral("RELEASE SAVEPOINT step"));
            }
        });
    } catch (...) {
        for (Waiting* waiting : group) {
            waiting->outcome = std::current_exception();
        }
    }
}

} // namespace web
