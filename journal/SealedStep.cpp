// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/SealedStep.h"

namespace journal {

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
    return std::get<TopicRow>(row).topic;
}

NamedValues SealedStep::values() const {
    return std::visit([](const auto& values) { return namedValues(values); }, row);
}

SealedStep sealBegun(const BeginStep& step, const SecretBytes& testKey, const QByteArray& journalKey) {
    BegunRow row;
    row.testId = step.testId;
    row.station = step.station;
    row.programVersion = step.programVersion;
    row.dateText = step.dateText;
    row.startText = step.startText;
    row.startedAt = step.startedAt;
    row.sealedKey = sealTestKey(testKey, journalKey);
    row.code = encryptValue(step.code, testKey);
    row.surname = encryptValue(step.surname, testKey);
    return {row};
}

SealedStep sealTopic(const TopicStep& step, const SecretBytes& testKey) {
    TopicRow row;
    row.testId = step.testId;
    row.topic = step.topic;
    row.answeredAt = step.answeredAt;
    row.answers = encryptValue(step.answers, testKey);
    return {row};
}

SealedStep sealFinished(const FinishStep& step, const SecretBytes& testKey) {
    FinishedRow row;
    row.testId = step.testId;
    row.endText = step.endText;
    row.finishedAt = step.finishedAt;
    row.durationSeconds = step.durationSeconds;
    row.totals = encryptValue(step.totals, testKey);
    return {row};
}

} // namespace journal
