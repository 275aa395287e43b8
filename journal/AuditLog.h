// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conductor's audit: every change the conductor makes to a journal (an upgrade, deleted tests, forgotten
// surnames, team names, a new passphrase, a station approved or revoked, a norm set made, made the default or
// deleted, tests imported) leaves an entry, written in the same transaction as the change, signed with the key
// only the passphrase gives and chained to the entry before it, so that no entry can be taken out, changed, moved
// or forged without the reading saying so. The details name tests and stations by their ids and say how many,
// never a code, a surname or a team's name.

#include "journal/Crypto.h"
#include "journal/Signing.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace journal {

class JournalConnection;
class JournalReader;

// The short stable keys of the actions the audit records; what they are called in Russian is the conductor's
// program's to say.
namespace audit {
inline const QString Upgrade = QStringLiteral("upgrade");
inline const QString DeleteTests = QStringLiteral("delete-tests");
inline const QString ForgetSurnames = QStringLiteral("forget-surnames");
inline const QString SetTeamName = QStringLiteral("set-team-name");
inline const QString ClearTeamName = QStringLiteral("clear-team-name");
inline const QString ChangePassphrase = QStringLiteral("change-passphrase");
inline const QString ApproveStation = QStringLiteral("approve-station");
inline const QString RevokeStation = QStringLiteral("revoke-station");
inline const QString CreateNormSet = QStringLiteral("create-norm-set");
inline const QString DefaultNormSet = QStringLiteral("default-norm-set");
inline const QString DeleteNormSet = QStringLiteral("delete-norm-set");
inline const QString ImportTests = QStringLiteral("import-tests");
inline const QString CreateInvitations = QStringLiteral("create-invitations");
inline const QString WithdrawInvitation = QStringLiteral("withdraw-invitation");
} // namespace audit

// The last entry of an audit as a reading saw it: its number (0 for an empty audit) and its message's hash.
struct AuditHead {
    qint64 entry = 0;
    QByteArray hash;
    bool operator==(const AuditHead&) const = default;
};

// What signs the entries of one journal's audit: the journal's id and the conductor's signing keys, both derived
// from the journal's keys, so only one who gave the passphrase holds it.
class AuditSigner {
public:
    AuditSigner(const QByteArray& journalPublicKey, const SecretBytes& journalSecretKey);
    // The signer of the journal the reader opened.
    static AuditSigner of(const JournalReader& reader);

    const QByteArray& journalId() const { return journalId_; }
    const SigningKeys& keys() const { return keys_; }
    // The entry last appended with this signer, for the conductor's program to remember once the change that
    // wrote it returned; an empty head when none was.
    const AuditHead& lastAppended() const { return lastAppended_; }

private:
    friend class AuditLog;
    QByteArray journalId_;
    SigningKeys keys_;
    mutable AuditHead lastAppended_;
};

struct AuditEntry {
    qint64 entry = 0;
    QDateTime at;
    QString action;
    QString details;
    QByteArray hash; // of its signed message, which the next entry names
};

// The audit as read: every entry in order of number, and whether the chain holds.
struct AuditReading {
    std::vector<AuditEntry> entries;
    // Why the chain does not hold, in Russian, naming the entry, and what the conductor can do; empty when it holds.
    QString problem;
    // The number of the first entry that does not hold (0 when all do); entries from it on are not to be trusted.
    qint64 brokenEntry = 0;
    // The last entry that holds, with every one before it.
    AuditHead head;
    bool intact() const { return problem.isEmpty(); }
};

class AuditLog {
public:
    // Appends the entry that records action with its details, numbered after the last one, at the moment now, inside
    // the transaction the caller runs on connection (the one of the change it records). Returns the new head. A
    // journal of a version without an audit is refused (JournalError OlderVersion).
    static AuditHead append(JournalConnection& connection, const AuditSigner& signer, const QString& action,
                            const QString& details);
    // The journal's audit, each entry's signature and the chain checked; a journal older than the audit has none.
    static AuditReading read(JournalReader& reader);
    static AuditReading read(JournalConnection& connection, const QByteArray& journalId,
                             const QByteArray& conductorPublicKey);
    // Why an audit read now cannot be the continuation of one that ended at remembered (entries cut from its end,
    // or the entry seen then replaced), in Russian; empty when it can.
    static QString missingSince(const AuditReading& reading, const AuditHead& remembered);
};

// Ids as an entry's details name them: the first fifty, and how many more.
QString namedIds(const QStringList& ids);
// What an entry's details say of a change of tests: how many, and their ids.
QString changedTestsDetails(const QStringList& ids, int changed);

} // namespace journal
