// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What is signed and what an encrypted value is bound to, each in one canonical form: a kind, then every value
// with its name, each length-prefixed and typed, so that no two different contents give the same bytes and the
// writer and every reader build them alike from the values alone.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace journal {

// Values by their columns' names, in the order the message takes them (for a row: its columns' order).
using MessageValues = std::vector<std::pair<QString, QVariant>>;

class SignedMessage {
public:
    explicit SignedMessage(const char* kind);

    // A null value, bytes, a whole number (of any integer type) and a text are told apart; any other type is
    // taken as its text.
    SignedMessage& add(const QString& name, const QVariant& value);
    SignedMessage& add(const MessageValues& values);

    const QByteArray& bytes() const { return bytes_; }
    // BLAKE2b-256 of the bytes: what the next message of a chain names its predecessor by.
    QByteArray hash() const;

private:
    // One part: its length, then its tag (a value's, none for a name) and its content.
    void append(std::optional<char> tag, QByteArrayView content);
    // The same with a text's UTF-8 as the content.
    void appendText(std::optional<char> tag, QStringView text);
    // Room for count more bytes at the end.
    char* grow(qsizetype count);
    QByteArray bytes_;
};

inline constexpr qsizetype MessageHashBytes = 32;

// The associated data of an encrypted value: the journal, the test, the step (0 begun, 1..7 the topics, 8
// finished, SealedStep's numbers) and the column it was written to. Anything stored elsewhere fails to open.
QByteArray boundPlace(const QByteArray& journalId, const QString& testId, int step, const QString& column);

// boundPlace for the values of one test, its journal and test encoded once for all of them.
class TestPlaces {
public:
    TestPlaces(const QByteArray& journalId, const QString& testId);
    QByteArray of(int step, const QString& column) const;

private:
    SignedMessage test_;
};

// What a station signs for one step of a test: the journal, the test, the step, the station and its sequence
// number, the hash of the test's previous step's message (empty for the first step, so that the last step's
// signature covers every step before it), and the step's row as written, ciphertexts included.
SignedMessage stepMessage(const QByteArray& journalId, const QString& testId, int step, const QString& stationId,
                          qint64 sequence, const QByteArray& previousStepHash, const MessageValues& row);

// What the conductor signs when approving or revoking a station: its id and key, the decision ("approved" or
// "revoked"), when, and for a revocation the last of its sequence numbers that stays valid (-1 for none).
SignedMessage stationDecisionMessage(const QByteArray& journalId, const QString& stationId,
                                     const QByteArray& stationKey, const QString& decision, const QString& decidedAt,
                                     qint64 lastValidSequence);

// The columns of a test kept before stations signed their steps, as an upgrade accepts them, in this order;
// the topics' rows follow in the order of their topics.
const QStringList& acceptedTestColumns();
const QStringList& acceptedTopicColumns();

// What the conductor signs when an upgrade accepts a test kept before: the test's row and its topics' rows,
// with the columns above, and when it was accepted.
SignedMessage acceptanceMessage(const QByteArray& journalId, const QString& testId, const QString& acceptedAt,
                                const MessageValues& testRow, const std::vector<MessageValues>& topicRows);

// What the conductor signs for one entry of the audit: its number (1 for the first), when, the action, its
// details, and the hash of the previous entry's message (empty for the first), so that no entry can be taken out,
// changed or moved without breaking the chain.
SignedMessage auditEntryMessage(const QByteArray& journalId, qint64 entry, const QString& at, const QString& action,
                                const QString& details, const QByteArray& previousEntryHash);

} // namespace journal
