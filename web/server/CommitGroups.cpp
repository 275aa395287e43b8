// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/server/CommitGroups.h"

#include "journal/JournalDatabase.h"
#include "journal/JournalError.h"

#include <QSqlQuery>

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

namespace {

// The station's last number, its row locked until the commit: a row made by another process meanwhile is waited for
// and read as it committed it.
qint64 lockedLastSequence(journal::JournalConnection& journal, const QString& stationId) {
    QSqlQuery last = journal.run(
        QStringLiteral("INSERT INTO station_sequences (station_id, last_sequence) VALUES (?, 0) ON CONFLICT "
                       "(station_id) DO UPDATE SET last_sequence = station_sequences.last_sequence RETURNING "
                       "last_sequence"),
        {stationId});
    if (!last.next()) {
        throw journal::JournalError(journal::JournalError::Kind::WriteFailed,
                                    QStringLiteral("журнал не выдал номер шага станции"));
    }
    const qint64 number = last.value(0).toLongLong();
    // A statement that changed rows and still has rows to give keeps a savepoint from being opened.
    last.finish();
    return number;
}

} // namespace

void CommitGroups::writeGroup(journal::JournalConnection& journal, const std::vector<Waiting*>& group) const {
    try {
        journal.inTransaction([&] { writeSteps(journal, group); });
    } catch (...) {
        for (Waiting* waiting : group) {
            waiting->outcome = std::current_exception();
        }
    }
}

void CommitGroups::writeSteps(journal::JournalConnection& journal, const std::vector<Waiting*>& group) const {
    // Every step of every group runs the same few statements, one after the other.
    const journal::JournalConnection::KeptStatements kept(journal);
    const qint64 first = lockedLastSequence(journal, stationId_);
    qint64 last = first;
    for (Waiting* waiting : group) {
        journal.run(QStringLiteral("SAVEPOINT step"));
        const qint64 before = last;
        try {
            GroupStep step(journal, last);
            waiting->step(step);
        } catch (const journal::JournalError&) {
            throw;
        } catch (...) {
            waiting->outcome = std::current_exception();
            journal.run(QStringLiteral("ROLLBACK TO SAVEPOINT step"));
            last = before;
        }
        journal.run(QStringLiteral("RELEASE SAVEPOINT step"));
    }
    if (last != first) {
        journal.run(QStringLiteral("UPDATE station_sequences SET last_sequence = ? WHERE station_id = ?"),
                    {last, stationId_});
    }
}

} // namespace web
