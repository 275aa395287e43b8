// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StepDelivery.h"

#include "journal/FileDelivery.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalKeyPin.h"
#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"
#include "journal/ServerDelivery.h"
#include "journal/Timestamp.h"

#include <QDateTime>

namespace journal {

namespace {

// Writes sealed steps as rows of the journal's tests and topics, and chooses between file and
// server delivery. A deriving class calls writeSteps inside its transaction; that checks the
// journal's version, files the station's request to be approved and passes the steps on one by
// one. A statement that changes no row is followed by a look at the stored signature, which tells
// a step sent again from rows somebody else put there. The class then reports committed, or
// forgetConnection on closing, so that the request is filed again when it may be needed.
QString placeholdersOf(const QStringList& columns) {
    QStringList named;
    for (const QString& column : columns) {
        named << QLatin1Char(':') + column;
    }
    return named.join(QStringLiteral(", "));
}

// The statement that adds a step's row, made from the row's columns.
template <typename Row> QString insertion(const char* table, const char* key) {
    // One list gives both the columns and the placeholders, so each value lands in its own column:
    // id and name become (id, name) VALUES (:id, :name).
    const QStringList columns = storedColumnNames<Row>();
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO NOTHING")
        .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), placeholdersOf(columns), QLatin1String(key));
}

// Only a test with complete = 0 is changed, so an end sent again after completion touches no row.
// With seven topics stored, complete becomes 1; with six, the end's columns are stored but
// complete stays 0, and the same step can still be written again.
QString finishing() {
    QStringList assignments;
    for (const QString& column : storedColumnNames<FinishedRow>()) {
        // The id picks the row in the WHERE clause, so it is not assigned.
        if (column != QLatin1String("id")) {
            assignments << QStringLiteral("%1 = :%1").arg(column);
        }
    }
    return QStringLiteral("UPDATE tests SET %1, complete = CASE WHEN (SELECT count(*) FROM topics WHERE "
                          "topics.test_id = tests.id) = 7 THEN 1 ELSE 0 END WHERE id = :id AND complete = 0")
        .arg(assignments.join(QStringLiteral(", ")));
}

// Whether the row the step would have written holds the step's own signature: a step sent again after a lost
// confirmation finds itself there; a row somebody put there before finds another signature, or none.
bool holdsOwnSignature(JournalConnection& journal, const QString& query, const NamedValues& key,
                       const QByteArray& signature) {
    QSqlQuery found = journal.runNamed(query, key);
    // When no row is found the answer is false too, and the caller refuses the step.
    return found.next() && found.value(0).toByteArray() == signature;
}

bool holdsTest(JournalConnection& journal, const QString& testId) {
    QSqlQuery test = journal.runNamed(QStringLiteral("SELECT count(*) FROM tests WHERE id = :id"), {{":id", testId}});
    return test.next() && test.value(0).toInt() > 0;
}

} // namespace

// A begin makes the test's row, while an end or a topic needs it to be there already. An empty
// result means the step is in the journal, written now or earlier.
std::optional<StepRefusal> writeSealedStep(JournalConnection& journal, const SealedStep& step) {
    const QVariant testId = step.testId();
    if (const auto* begun = std::get_if<BegunRow>(&step.row)) {
        static const QString statement = insertion<BegunRow>("tests", "id");
        // The signature is read only when the insert changed nothing. A begin sent twice changes
        // no row the second time, finds its own signature and counts as written.
        if (journal.runNamed(statement, namedValues(*begun)).numRowsAffected() == 0 &&
            !holdsOwnSignature(journal, QStringLiteral("SELECT begin_signature FROM tests WHERE id = :id"),
                               {{":id", testId}}, begun->signature)) {
            return StepRefusal::RowsTaken;
        }
        return std::nullopt;
    }
    // Asked before the end and the topics: without it, the end of a deleted test would change no
    // row, find no signature and be refused as RowsTaken instead of TestGone.
    if (!holdsTest(journal, step.testId())) {
        return StepRefusal::TestGone;
    }
    if (const auto* finished = std::get_if<FinishedRow>(&step.row)) {
        static const QString statement = finishing();
        if (journal.runNamed(statement, namedValues(*finished)).numRowsAffected() == 0 &&
            !holdsOwnSignature(journal, QStringLiteral("SELECT finish_signature FROM tests WHERE id = :id"),
                               {{":id", testId}}, finished->signature)) {
            return StepRefusal::RowsTaken;
        }
        return std::nullopt;
    }
    // Begins and ends have returned above. A further kind of row added to the variant would make
    // std::get throw here until it gets a branch of its own.
    const auto& topic = std::get<TopicRow>(step.row);
    static const QString statement = insertion<TopicRow>("topics", "test_id, topic");
    if (journal.runNamed(statement, namedValues(topic)).numRowsAffected() == 0 &&
        !holdsOwnSignature(journal,
                           QStringLiteral("SELECT signature FROM topics WHERE test_id = :test_id AND topic = :topic"),
                           {{":test_id", testId}, {":topic", topic.topic}}, topic.signature)) {
        return StepRefusal::RowsTaken;
    }
    return std::nullopt;
}

RefusedTests writeSealedSteps(JournalConnection& journal, const std::vector<SealedStep>& steps) {
    RefusedTests refused;
    for (const SealedStep& step : steps) {
        // After a refusal the test's later steps must not be tried: if its begin met another's
        // row, holdsTest would still find that row and the topics would be added to it. With A
        // refused at its begin, A's topics are passed over while B's steps in the same batch are
        // written.
        if (refused.count(step.testId()) > 0) {
            continue;
        }
        if (const std::optional<StepRefusal> refusal = writeSealedStep(journal, step)) {
            refused.emplace(step.testId(), *refusal);
        }
    }
    return refused;
}

RefusedTests StepDelivery::writeSteps(JournalConnection& journal, const std::vector<SealedStep>& steps) {
    // Only the conductor upgrades a journal, vouching for what was written before; until then the steps wait.
    if (journal.version() < SchemaVersion) {
        throw JournalError(JournalError::Kind::OlderVersion,
                           QStringLiteral("журнал старой версии, и станция в него не пишет: проводящий должен "
                                          "сначала открыть журнал в программе проводящего (VELTJournal) с паролем "
                                          "журнала, и она его обновит"));
    }
    // The flag is not set here, because the transaction may still be rolled back and take the
    // request with it. Until committed is called each batch repeats the insert, and the conflict
    // clause leaves a row already there as it was, with its first name and time.
    if (!askedToBeApproved_ && !station_.id.isEmpty()) {
        // The station's request, before its first step: the conductor approves the key it names.
        journal.runNamed(QStringLiteral("INSERT INTO stations (id, name, public_key, requested_at) VALUES (:id, "
                                        ":name, :public_key, :requested_at) ON CONFLICT (id) DO NOTHING"),
                         {{":id", station_.id},
                          {":name", station_.name},
                          {":public_key", station_.publicKey},
                          {":requested_at", isoWithOffset(QDateTime::currentDateTime())}});
    }
    return writeSealedSteps(journal, steps);
}

void StepDelivery::committed() {
    // A station without an id filed no request, so the flag stays false and the request goes out
    // once an id is set.
    askedToBeApproved_ = !station_.id.isEmpty();
}

void StepDelivery::forgetConnection() {
    // The next connection may reach a journal that does not hold the request, so it has to be
    // filed again.
    askedToBeApproved_ = false;
}

void StepDelivery::admitKeyOf(JournalConnection& journal) {
    QByteArray key = loadPublicKey(journal);
    // Comes before the assignment: when admit throws, publicKey_ still holds the key admitted
    // last.
    keyPin_.admit(key);
    publicKey_ = std::move(key);
}

QString StepDelivery::rowsTakenReason() {
    return QStringLiteral("строки этого теста в журнале уже заняты записями, которые сделала не эта станция: тест "
                          "дальше не записывается; сообщите проводящему тестирование, что журнал кто-то изменил, и "
                          "проведите тест заново");
}

QString StepDelivery::testGoneReason() const {
    return QStringLiteral("тест удален из журнала в программе ведущего, пока он шел, и дальше не записывается; "
                          "если результат нужен, проведите тест заново");
}

// The delivery's base class keeps keyPin by reference, so the pin must outlive the returned
// object. A server delivery is not given fileChanged, which is then never called.
std::unique_ptr<StepDelivery> makeStepDelivery(const JournalLocation& location, JournalKeyPin& keyPin,
                                               std::function<void(const QString&)> fileChanged) {
    if (location.dialect().mayBeAway()) {
        return std::make_unique<ServerDelivery>(location, keyPin);
    }
    return std::make_unique<FileDelivery>(location.filePath().value_or(location.text()), keyPin,
                                          std::move(fileChanged));
}

} // namespace journal
