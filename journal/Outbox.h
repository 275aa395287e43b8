// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/JournalLocation.h"
#include "journal/SealedStep.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace journal {

// The station's outbox: a small SQLite file in its data folder keeping, in order, the steps it could not
// send to its journal, and the public key each journal had when the station first reached it (the key the
// station is pinned to, JournalKeyPin), so that it can seal tests while a server is away and write to no
// other key. Emptying the outbox of steps leaves the keys. It holds nothing in the clear that the journal itself does
// not show without the passphrase. Used on one thread; made when something is first kept. Every failure is a
// JournalError.
class Outbox {
public:
    struct Entry {
        qint64 number = 0;
        SealedStep step;
    };

    explicit Outbox(QString path);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // On the disk when it returns, with the sequence numbers taken so far, in the same transaction.
    void keep(const JournalLocation& location, const SealedStep& step);
    // The station's next sequence number for the journal of this id (1 for its first step), never given twice: kept
    // with the next step kept here or by saveSequences, whichever comes first.
    qint64 nextSequence(const QByteArray& journal);
    // On the disk when it returns: the numbers taken so far, before a step numbered with them leaves the station.
    void saveSequences();
    // The oldest steps kept for location, at most limit of them.
    std::vector<Entry> oldest(const JournalLocation& location, int limit);
    // To be called only once the server has committed them.
    void remove(const std::vector<Entry>& sent);
    // Every step of a test that can never be written (the journal no longer holds the test).
    void removeTest(const JournalLocation& location, const QString& testId);
    qint64 count(const JournalLocation& location);

    std::optional<QByteArray> publicKey(const JournalLocation& location);
    // Remembers the key of a journal that has none remembered yet; a remembered key is never overwritten here.
    void keepPublicKey(const JournalLocation& location, const QByteArray& key);
    // Replaces the remembered key: only for a key the conductor named to the station by its fingerprint.
    void replacePublicKey(const JournalLocation& location, const QByteArray& key);

    // Closes the file on the thread that used it; it opens again when next needed.
    void close();

    const QString& path() const { return path_; }

private:
    // False when there is no outbox file and mayCreate is false.
    bool open(bool mayCreate);
    // Empties the file's log of the steps removed.
    void foldSentAway() noexcept;
    void writeSequences();

    QString path_;
    QString name_;
    QSqlDatabase db_;
    // Whether the file's log may still hold steps removed since the server took them.
    bool logHoldsSent_ = false;
    // The last sequence number taken for each journal, and those not on the disk yet.
    std::map<QByteArray, qint64> lastSequences_;
    std::set<QByteArray> unsavedSequences_;
};

} // namespace journal
