// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the conductor changes in a journal: deleting tests, removing a test's surname, changing the
// passphrase. Each is one transaction on a connection of its own (which waits while a station writes), with its
// entry in the audit (AuditLog.h) signed by signer, which only an open reader gives; and each leaves no readable
// trace of what it removed: the file deletes securely, and the write-ahead log that still holds the old pages is
// folded into the file and emptied afterwards. Every failure is a JournalError.

#include "journal/AuditLog.h"
#include "journal/Crypto.h"
#include "journal/JournalLocation.h"
#include "journal/SignedMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace journal {

// Deletes the tests with these ids and their topics; returns how many tests were deleted.
int deleteTests(const JournalLocation& location, const QStringList& ids, const AuditSigner& signer);

class JournalConnection;
class JournalReader;
struct SigningKeys;

// Signs the test's rows as given (acceptanceMessage: its row with acceptedTestColumns, its topics' with
// acceptedTopicColumns) with the conductor's key, as accepted now: on the connection, inside the caller's
// transaction.
void signAcceptance(JournalConnection& connection, const QByteArray& journalId, const SigningKeys& conductor,
                    const QString& id, const MessageValues& testRow, const std::vector<MessageValues>& topicRows);

// Signs the test's rows as they are now with the conductor's key (acceptanceMessage, accepted_at and
// acceptance_signature): on the connection, inside the caller's transaction.
void acceptTestAsItIs(JournalConnection& connection, const QByteArray& journalId, const SigningKeys& conductor,
                      const QString& id);

// Removes the sealed surname of these tests; their code, answers and totals stay. Returns how many tests had
// a surname. The station's signature of a test's beginning covers its surname, so that a test valid before keeps
// being valid only as the conductor accepts it then: signed with the conductor's key over what remains
// (acceptanceMessage), which the reader shows as "фамилия удалена проводящим" with the date.
int removeSurnames(JournalReader& reader, const QStringList& ids, const AuditSigner& signer);

// Encrypts the journal's secret key under a new passphrase; the sealed tests stay as they are, and so does the key
// the audit is signed with. An older journal is upgraded first. Throws JournalError WrongPassphrase when current does
// not open the key.
void changePassphrase(const JournalLocation& location, const SecretPassphrase& current,
                      const SecretPassphrase& replacement, PwhashLimits limits = PwhashLimits::moderate());

} // namespace journal
