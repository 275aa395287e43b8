// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stations that asked to write to a journal and the conductor's decisions about them. A station asks with a
// row of its own (its id, its host name, its public key); only the conductor, whose signing key the journal's secret
// key gives, approves it or revokes it, by signing the decision (stationDecisionMessage). A decision whose signature
// does not hold counts as none. Every decision has its entry in the audit, written in its transaction. A station
// the upgrade enrolled from an older journal has no key: it waits, and there is nothing of it to approve. Read and
// written through an open JournalReader; every failure is a JournalError.
//
//     for (const KnownStation& station : StationApprovals::read(reader)) { show(station.id, station.standing); }
//     StationApprovals::approve(reader, {QStringLiteral("3f2a-91c0-77de-0a1b")});

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace journal {

class JournalReader;
class JournalConnection;

enum class StationStanding {
    // Asked, not yet decided: its tests are shown as waiting for the decision, not valid.
    Pending,
    // Its steps are valid.
    Approved,
    // Its steps up to lastValidSequence stay valid, the later ones are not.
    Revoked,
    // Its row cannot be trusted (problem says why): its key does not give its id, or the decision is not the
    // conductor's. Its tests are not valid.
    Unproven,
};

struct KnownStation {
    QString id;
    QString name; // the host name it gave
    QByteArray publicKey;
    QDateTime requestedAt;
    StationStanding standing = StationStanding::Pending;
    QDateTime decidedAt;          // for a decision that holds
    qint64 lastValidSequence = 0; // for a revoked station: -1 when none of its steps stays valid
    qint64 highestSequence = 0;   // the highest of its sequence numbers the journal has seen, 0 none
    QString problem;              // for Unproven, in Russian
    int tests = 0;                // how many tests of the journal it wrote (for a station without a key, by its name)
    QByteArray decisionSignature; // as stored: it changes with every decision
    // Whether a step of this station numbered sequence is the station's as the conductor approved it.
    bool admits(qint64 sequence) const {
        return standing == StationStanding::Approved ||
               (standing == StationStanding::Revoked && sequence <= lastValidSequence);
    }
};

class StationApprovals {
public:
    // Every station that asked, in the order of their requests, each with its standing verified.
    static std::vector<KnownStation> read(JournalReader& reader);
    // Approves those of these stations that wait for a decision (pending, or with a decision that does not hold),
    // in one transaction; the others, and ids no station has, are passed over. Returns how many were approved.
    static int approve(JournalReader& reader, const QStringList& ids);
    // Approves every station that waits for a decision.
    static int approvePending(JournalReader& reader);
    // Revokes these stations in one transaction: the steps they wrote so far (up to the highest sequence number the
    // journal has seen of them) stay valid, any later one is not; a station never approved keeps none valid. A
    // station revoked already, and ids no station has, are passed over. Returns how many were revoked.
    static int revoke(JournalReader& reader, const QStringList& ids);

    // The stations as the journal's rows give them, verified with the journal's id and the conductor's public
    // signing key, by id; for the reader, which judges every test by its station. Their highest sequence numbers
    // and tests are not counted (0): judging a test takes neither.
    static QHash<QString, KnownStation> verified(JournalConnection& connection, const QByteArray& journalId,
                                                 const QByteArray& conductorKey);

private:
    static int decide(JournalReader& reader, const QStringList& ids, bool approving, bool onlyPending);
};

} // namespace journal
