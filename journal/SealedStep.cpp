// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/SealedStep.h"

#include "journal/Signing.h"

namespace journal {

namespace {

// Turns the clear values of a test's step into a row with its personal values encrypted, then
// numbers and signs that row. Each seal function fills one kind of row and leaves its sequence at
// 0 and its signature empty until sign() sets them. Sealing comes first because the signature
// covers the encrypted bytes, not the clear ones. The accessors read whichever row the step holds.
QByteArray sealedAt(const QByteArray& plain, const SecretBytes& testKey, const QByteArray& journalKey,
                    const QString& testId, int step, const char* column) {
    return encryptBound(plain, testKey, boundPlace(journalId(journalKey), testId, step, QLatin1String(column)));
}

} // namespace

const QString& SealedStep::testId() const {
    return std::visit([](const auto& values) -> const QString& { return values.testId; }, row);
}

int SealedStep::step() const {
    if (std::holds_alternative<BegunRow>(row)) {
        return Begun;
    }
    if (std::holds_alternative<FinishedRow>(row)) {
        return Finished;
    }
    // Only a topic is left here, and its own number is the step: topic 3 gives 3.
    return std::get<TopicRow>(row).topic;
}

NamedValues SealedStep::values() const {
    return std::visit([](const auto& values) { return namedValues(values); }, row);
}

qint64 SealedStep::sequence() const {
    return std::visit([](const auto& values) { return values.sequence; }, row);
}

const QByteArray& SealedStep::signature() const {
    return std::visit([](const auto& values) -> const QByteArray& { return values.signature; }, row);
}

SignedMessage SealedStep::message(const QByteArray& journalId, const QString& stationId, qint64 sequence,
                                  const QByteArray& previousStepHash) const {
    // The number comes from the argument and not from the row, so the message can be built before
    // sign() has stored it.
    return stepMessage(journalId, testId(), step(), stationId, sequence, previousStepHash,
                       std::visit([](const auto& values) { return signedValues(values); }, row));
}

QByteArray SealedStep::sign(const QByteArray& journalId, const QString& stationId, qint64 sequence,
                            const QByteArray& previousStepHash, const SecretBytes& signingKey) {
    const SignedMessage signedStep = message(journalId, stationId, sequence, previousStepHash);
    const QByteArray signature = signMessage(signedStep.bytes(), signingKey);
    // The signed values leave out the fields set here, so storing them does not change what the
    // signature covers.
    std::visit(
        [&](auto& values) {
            values.sequence = sequence;
            values.signature = signature;
        },
        row);
    if (auto* begun = std::get_if<BegunRow>(&row)) {
        begun->stationId = stationId;
    }
    return signedStep.hash();
}

SealedStep sealBegun(const BeginStep& step, const SecretBytes& testKey, const QByteArray& journalKey) {
    BegunRow row;
    row.testId = step.testId;
    row.station = step.station;
    row.programVersion = step.programVersion;
    row.dateText = step.dateText;
    row.startText = step.startText;
    row.startedAt = step.startedAt;
    // The test's key is stored in this row alone, so the topics and the finish have to be sealed
    // with the same testKey.
    row.sealedKey = sealTestKey(testKey, journalKey);
    row.code = sealedAt(step.code, testKey, journalKey, step.testId, SealedStep::Begun, "code");
    row.surname = sealedAt(step.surname, testKey, journalKey, step.testId, SealedStep::Begun, "surname");
    row.kind = step.kind;
    // A sealed value is never empty, so sealing a self test's unused code would make
    // holdsPerspective() true and add two columns to what is signed.
    if (step.kind != SelfKind) {
        row.subjectCode =
            sealedAt(step.subjectCode, testKey, journalKey, step.testId, SealedStep::Begun, "subject_code");
    }
    return {row};
}

SealedStep sealTopic(const TopicStep& step, const SecretBytes& testKey, const QByteArray& journalKey) {
    TopicRow row;
    row.testId = step.testId;
    row.topic = step.topic;
    row.answeredAt = step.answeredAt;
    // The topic stands for the step, as in step(): answers to topic 2 are bound to step 2.
    row.answers = sealedAt(step.answers, testKey, journalKey, step.testId, step.topic, "answers");
    return {row};
}

SealedStep sealFinished(const FinishStep& step, const SecretBytes& testKey, const QByteArray& journalKey) {
    FinishedRow row;
    row.testId = step.testId;
    row.endText = step.endText;
    row.finishedAt = step.finishedAt;
    row.durationSeconds = step.durationSeconds;
    row.totals = sealedAt(step.totals, testKey, journalKey, step.testId, SealedStep::Finished, "totals");
    return {row};
}

} // namespace journal
