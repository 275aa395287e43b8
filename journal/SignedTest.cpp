// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/SignedTest.h"

#include "journal/Signing.h"
#include "journal/Timestamp.h"

namespace journal {

namespace {

// Decides whether a stored test can be believed, either by the signature of the station that wrote
// it or by the conductor's acceptance. Both functions rebuild the signed message from the stored
// rows and compare nothing else, so a changed value shows up as a signature that does not hold.
// The verdict's first text is the problem, empty when the test is believed; the second is a note.
// The texts here are the problems.
const QString Changed = QStringLiteral("запись теста изменена после того, как ее подписала станция, или подпись "
                                       "не ее: тест не считается достоверным; проведите тест заново");
const QString UnknownStation = QStringLiteral("станция, записавшая тест, журналу неизвестна: ее ключа нет среди "
                                              "станций журнала, и тест не считается достоверным");
const QString PendingStation = QStringLiteral("станция еще не подтверждена проводящим: тест станет достоверным, "
                                              "когда проводящий подтвердит станцию, если это его станция");
const QString RevokedStation = QStringLiteral("станция отозвана проводящим: шаги теста записаны ею после отзыва и "
                                              "не считаются достоверными");
const QString Unsigned = QStringLiteral("без подписи станции: тест записан не станцией этого журнала или изменен, "
                                        "и не считается достоверным");

} // namespace

// The checks go from the station's record to the signature, then to the station's standing. Steps
// must come in the order they were signed, since each message takes in the hash of the one before.
SignedTestVerdict verifySignedTest(const QByteArray& journalId, const QString& testId, const QString& stationId,
                                   const std::vector<StoredStep>& steps, const QHash<QString, KnownStation>& stations) {
    const auto station = stations.constFind(stationId);
    if (station == stations.constEnd()) {
        return {UnknownStation, {}};
    }
    // A row whose key is not the station's, or whose decision is not the conductor's, says so before anything.
    if (station->standing == StationStanding::Unproven) {
        return {station->problem, {}};
    }
    SignedMessage last("none");
    for (const StoredStep& step : steps) {
        // A null number would otherwise be read as 0.
        if (step.sequence.isNull() || step.signature.isNull()) {
            return {Changed, {}};
        }
        // Each step names the hash of the one before; nothing names the last one's.
        const QByteArray previous = &step == &steps.front() ? QByteArray() : last.hash();
        // With steps 0, 1 and 2, message 2 holds the hash of message 1, which holds that of
        // message 0. One signature check on the last step thus covers all three rows.
        last = stepMessage(journalId, testId, step.step, stationId, step.sequence.toLongLong(), previous, step.row);
    }
    // With no steps, last is still the placeholder; the empty test comes first so that back() is
    // not called on an empty vector.
    if (steps.empty() || !signatureHolds(steps.back().signature, last.bytes(), station->publicKey)) {
        return {Changed, {}};
    }
    // Standing is looked at only once the signature holds, so an altered test from a pending
    // station is reported as changed, not as waiting for approval.
    switch (station->standing) {
    case StationStanding::Pending:
        return {PendingStation, {}};
    case StationStanding::Unproven:
    case StationStanding::Approved:
    case StationStanding::Revoked:
        break;
    }
    // One step the station's record does not admit is enough to refuse the whole test.
    for (const StoredStep& step : steps) {
        if (!station->admits(step.sequence.toLongLong())) {
            return {RevokedStation, {}};
        }
    }
    return {};
}

// The acceptance kind selects only the wording of the refusal and the note; the signature check is
// the same for both.
SignedTestVerdict verifyAcceptedTest(const QByteArray& journalId, const QString& testId, const QVariant& acceptedAt,
                                     const QByteArray& acceptanceSignature, const MessageValues& testRow,
                                     const std::vector<MessageValues>& topicRows, const QByteArray& conductorKey,
                                     Acceptance acceptance) {
    if (acceptedAt.isNull() || acceptanceSignature.isNull() ||
        !signatureHolds(acceptanceSignature,
                        acceptanceMessage(journalId, testId, acceptedAt.toString(), testRow, topicRows).bytes(),
                        conductorKey)) {
        return {acceptance == Acceptance::AtUpgrade ? Unsigned : Changed, {}};
    }
    // The time is part of the signed message, so the date shown is one the conductor's key has
    // vouched for.
    const QString date = parseIsoWithOffset(acceptedAt.toString()).toString(QStringLiteral("dd.MM.yyyy"));
    return {{},
            (acceptance == Acceptance::AtUpgrade ? QStringLiteral("принят при обновлении журнала %1")
                                                 : QStringLiteral("фамилия удалена проводящим %1"))
                .arg(date)};
}

} // namespace journal
