// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a test's rows are what its station signed: the chain of its steps recomputed from the rows as stored
// (stepMessage, each naming the hash of the step before), the signature of its last step checked with the station's
// key, and every step's sequence number one the conductor's decision about the station admits. A test kept before
// stations signed their steps is valid only as the conductor accepted it at the upgrade (acceptanceMessage).

#include "journal/SignedMessage.h"
#include "journal/StationApprovals.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace journal {

// One step of a test as the journal holds it: its number (0 begun, 1..7 a topic, 8 finished), its sequence number
// and signature, and its signed columns' values as stored.
struct StoredStep {
    int step = 0;
    QVariant sequence;
    QByteArray signature;
    MessageValues row;
};

// The verdict; problem is empty when the test is valid, note says how it is valid when that is worth saying.
struct SignedTestVerdict {
    QString problem;
    QString note;
};

// steps in the order the station wrote them: begun, the topics in order, finished.
SignedTestVerdict verifySignedTest(const QByteArray& journalId, const QString& testId, const QString& stationId,
                                   const std::vector<StoredStep>& steps, const QHash<QString, KnownStation>& stations);

// Why the conductor accepted a test: kept from before stations signed, or valid when its surname was removed.
enum class Acceptance { AtUpgrade, SurnameRemoved };

// A test the conductor accepted: its row (acceptedTestColumns) and its topics' rows (acceptedTopicColumns) as stored.
SignedTestVerdict verifyAcceptedTest(const QByteArray& journalId, const QString& testId, const QVariant& acceptedAt,
                                     const QByteArray& acceptanceSignature, const MessageValues& testRow,
                                     const std::vector<MessageValues>& topicRows, const QByteArray& conductorKey,
                                     Acceptance acceptance);

} // namespace journal
