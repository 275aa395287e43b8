// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StepDelivery.h"

#include "journal/FileDelivery.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalKeyPin.h"
#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"
#include "journal/ServerDelivery.h"

namespace journal {

namespace {

void insertBegun(JournalConnection& journal, const BegunRow& row) {
    journal.runNamed(QStringLiteral("INSERT INTO tests (id, station, program_version, date_text, start_text, "
                                    "started_at, sealed_key, code, surname) VALUES (:id, :station, :program_version, "
                                    ":date_text, :start_text, :started_at, :sealed_key, :code, :surname) "
                                    "ON CONFLICT (id) DO NOTHING"),
                     namedValues(row));
}

void insertTopic(JournalConnection& journal, const TopicRow& row) {
    journal.runNamed(QStringLiteral("INSERT INTO topics (test_id, topic, answered_at, answers) VALUES (:test_id, "
                                    ":topic, :answered_at, :answers) ON CONFLICT (test_id, topic) DO NOTHING"),
                     namedValues(row));
}

void updateFinished(JournalConnection& journal, const FinishedRow& row) {
    journal.runNamed(QStringLiteral("UPDATE tests SET end_text = :end_text, finished_at = :finished_at, duration_s = "
                                    ":duration_s, totals = :totals, complete = CASE WHEN (SELECT count(*) FROM topics "
                                    "WHERE topics.test_id = tests.id) = 7 THEN 1 ELSE 0 END WHERE id = :id AND "
                                    "complete = 0"),
                     namedValues(row));
}

bool holdsTest(JournalConnection& journal, const QString& testId) {
    QSqlQuery test = journal.runNamed(QStringLiteral("SELECT count(*) FROM tests WHERE id = :id"), {{":id", testId}});
    return test.next() && test.value(0).toInt() > 0;
}

// False when a topic or the end belongs to a test the journal does not hold (deleted by the conductor
// meanwhile): that step can never be written.
bool writeStep(JournalConnection& journal, const SealedStep& step) {
    if (const auto* begun = std::get_if<BegunRow>(&step.row)) {
        insertBegun(journal, *begun);
        return true;
    }
    if (!holdsTest(journal, step.testId())) {
        return false;
    }
    if (const auto* finished = std::get_if<FinishedRow>(&step.row)) {
        updateFinished(journal, *finished);
    } else {
        insertTopic(journal, std::get<TopicRow>(step.row));
    }
    return true;
}

} // namespace

std::set<QString> StepDelivery::writeSteps(JournalConnection& journal, const std::vector<SealedStep>& steps) {
    // Only the conductor upgrades a journal, vouching for what was written before; until then the steps wait.
    if (journal.version() < SchemaVersion) {
        throw JournalError(JournalError::Kind::OlderVersion,
                           QStringLiteral("журнал старой версии, и станция в него не пишет: проводящий должен "
                                          "сначала открыть журнал в программе проводящего (VELTJournal) с паролем "
                                          "журнала, и она его обновит"));
    }
    std::set<QString> gone;
    for (const SealedStep& step : steps) {
        if (!writeStep(journal, step)) {
            gone.insert(step.testId());
        }
    }
    return gone;
}

void StepDelivery::admitKeyOf(JournalConnection& journal) {
    QByteArray key = loadPublicKey(journal);
    keyPin_.admit(key);
    publicKey_ = std::move(key);
}

QString StepDelivery::testGoneReason() const {
    return QStringLiteral("тест удален из журнала в программе ведущего, пока он шел, и дальше не записывается; "
                          "если результат нужен, проведите тест заново");
}

std::unique_ptr<StepDelivery> makeStepDelivery(const JournalLocation& location, JournalKeyPin& keyPin,
                                               std::function<void(const QString&)> fileChanged) {
    if (location.dialect().mayBeAway()) {
        return std::make_unique<ServerDelivery>(location, keyPin);
    }
    return std::make_unique<FileDelivery>(location.filePath().value_or(location.text()), keyPin,
                                          std::move(fileChanged));
}

} // namespace journal
