// SPDX-License-Identifier: GPL-3.0-or-later
// Journals written by the station, whose steps it signed and numbered, then changed by someone who could write the
// file or the server's tables but holds neither the station's key nor the passphrase: values swapped or moved,
// clear values changed, tests copied, made up or dropped, stations not approved, revoked or unknown. `list` goes on
// over the other tests, marks each changed one with its reason and ends with 10; the conductor's own deletion is
// no drop.

#include "journal/JournalKeys.h"
#include "journal/JournalReader.h"
#include "journal/Payload.h"
#include "journal/Signing.h"
#include "journal/StationApprovals.h"
#include "tests/conductor/CommandRuns.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace journal;
using namespace journal::testing;

namespace {

// The reasons below are the beginnings of the marks that `list` prints after "ОШИБКА: ". They are
// compared as prefixes, so a mark may go on after them. A value that cannot be opened in its place
// gives this one; a clear value that no longer fits its signature gives the next.
const QString Damaged = QStringLiteral("запись повреждена или зашифрована другим ключом");
const QString Changed = QStringLiteral("запись теста изменена после того, как ее подписала станция");
const QString Unsigned = QStringLiteral("без подписи станции");
const QString LostItsEnd = QStringLiteral("из журнала пропали последние шаги этого теста");
// A whole test takes nine numbers: its beginning, seven topics and its end. In a fresh journal the
// first test holds 1–9, the second 10–18 and the third 19–27, so losing the second leaves exactly
// this gap.
const QString AfterMissing = QStringLiteral("перед этим тестом из журнала пропали шаги станции (номера 10–18)");
const QString Pending = QStringLiteral("станция еще не подтверждена проводящим");
const QString Revoked = QStringLiteral("станция отозвана проводящим");
const QString Unknown = QStringLiteral("станция, записавшая тест, журналу неизвестна");
const QString KeyNotItsOwn = QStringLiteral("ключ станции не соответствует ее номеру");

// Gives the ids in the order the index-based reasons rely on. The id breaks a tie between equal
// starts, so the order is the same on every run.
QStringList idsOldestFirst(const QString& location) {
    QStringList ids;
    for (const QByteArray& row :
         RawFile(location).rows(QStringLiteral("SELECT id FROM tests ORDER BY started_at, id")).split('\n')) {
        // The text after the last line break is empty and is skipped before a character is cut off
        // its end. In the other rows the last character follows the only cell and is not part of
        // the id.
        if (!row.isEmpty()) {
            ids.append(QString::fromUtf8(row.chopped(1)));
        }
    }
    return ids;
}

// Every test's mark in `list` by its id: "ок" or the reason.
std::map<QString, QString> marksOf(const Outcome& listed) {
    // Keyed by id, so that a dropped test is simply absent and the order of the listing does not
    // matter.
    std::map<QString, QString> marks;
    const QList<QByteArray> lines = listed.out.split('\n');
    // Starts at 1 to pass over the header line. Lines without a tab, such as the empty one after
    // the last line break, have fewer than two cells and are passed over as well.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = QString::fromUtf8(lines[i]).split(QLatin1Char('\t'));
        if (cells.size() > 1) {
            marks[cells.first()] = cells.last();
        }
    }
    return marks;
}

// Copies a test's rows under another id, with the changes given to its row.
void copyTest(RawFile& raw, const QString& id, const QString& copy, const QString& startedAt) {
    // Only the id and the start are new; the sealed key, the encrypted values, the step numbers
    // and the signatures are taken as they stand. The values are bound in the order of the
    // question marks: the new id, the new start, then the id of the source row.
    raw.exec(
        QStringLiteral("INSERT INTO tests (id, station, program_version, date_text, start_text, started_at, "
                       "sealed_key, code, surname, end_text, finished_at, duration_s, totals, complete, station_id, "
                       "begin_sequence, begin_signature, finish_sequence, finish_signature) SELECT ?, station, "
                       "program_version, date_text, start_text, ?, sealed_key, code, surname, end_text, finished_at, "
                       "duration_s, totals, complete, station_id, begin_sequence, begin_signature, finish_sequence, "
                       "finish_signature FROM tests WHERE id = ?"),
        {copy, startedAt, id});
    // The topics follow under the new id with their old numbers and signatures, so the copy is as
    // whole as its source and can only be told by what its values were sealed and signed for.
    raw.exec(QStringLiteral("INSERT INTO topics (test_id, topic, answered_at, answers, station_sequence, signature) "
                            "SELECT ?, topic, answered_at, answers, station_sequence, signature FROM topics WHERE "
                            "test_id = ?"),
             {copy, id});
}

// Swaps a column's values between two rows, each named by a condition.
void swap(RawFile& raw, const QString& table, const QString& column, const QString& first, const QString& second) {
    // Both values are read before either is written; otherwise the second update would put back a
    // value already overwritten. Each condition must name one row and must not depend on the
    // swapped column, or it would no longer find its row after the first update.
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3");
    const QVariant firstValue = raw.value(select.arg(column, table, first));
    const QVariant secondValue = raw.value(select.arg(column, table, second));
    raw.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(table, column, first), {secondValue});
    raw.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(table, column, second), {firstValue});
}

// The id becomes part of the SQL text instead of being bound, so it must contain no quote. The ids
// given here are those read from the journal.
QString idIs(const QString& id) {
    return QStringLiteral("id = '%1'").arg(id);
}

// Test and topic number together name one row of topics, as swap needs.
QString topicOf(const QString& id, int topic) {
    return QStringLiteral("test_id = '%1' AND topic = %2").arg(id).arg(topic);
}

// A complete test made up from nothing with the journal's public key, as anyone can: its totals contradict its
// answers, and no station signed it.
void forgeTest(RawFile& raw) {
    // The public key is enough to seal a new test key, and the values are then encrypted with that
    // key, so no passphrase is needed. What cannot be supplied is a station's signature: the row
    // leaves the station id, the step numbers and both signatures out, which is why it is marked
    // as unsigned.
    const QByteArray publicKey = raw.value(QStringLiteral("SELECT public_key FROM journal_keys")).toByteArray();
    const SecretBytes key = makeTestKey();
    raw.exec(QStringLiteral("INSERT INTO tests (id, station, program_version, date_text, start_text, started_at, "
                            "sealed_key, code, surname, end_text, finished_at, duration_s, totals, complete) VALUES "
                            "('forged', 'station-7', '2.01', '09.03.2024', '9:00:00', '2024-03-09T09:00:00.000+03:00', "
                            "?, ?, ?, '9:20:00', '2024-03-09T09:20:00.000+03:00', 1200, ?, 1)"),
             {sealTestKey(key, publicKey), encryptValue("К-9", key), encryptValue("Подделова", key),
              encryptValue(encodeTotals({70, 0, 0, 0, 0, 0, 0, 0}), key)});
    // All seven topics are written, so the test is not merely incomplete. The totals put 70 on the
    // first role and 0 on the others, whatever the answers say.
    for (int topic = 1; topic <= 7; ++topic) {
        raw.exec(QStringLiteral("INSERT INTO topics (test_id, topic, answered_at, answers) VALUES ('forged', ?, "
                                "'2024-03-09T09:05:00.000+03:00', ?)"),
                 {topic, encryptValue(encodeAnswers(answered(topic).points, answered(topic).struck), key)});
    }
}

// One change of a journal of four tests of one station (ids oldest first), and the reason each test is marked
// with then, by its index; an index not named stays "ок". The copy or forgery a change adds is named by its id.
struct Attack {
    // Shown by SCOPED_TRACE, so that a failure inside the loop tells which change it belongs to.
    const char* name;
    std::function<void(RawFile& raw, const QStringList& ids, const QString& location)> change;
    // The index is that of the ids read before the change. A dropped test keeps its index, so the
    // numbering of the others does not shift.
    std::map<int, QString> reasons;
    std::map<QString, QString> added = {};
};

// Built once, on the first call, and shared by the tests that walk through it. The changes capture
// nothing and get the journal and its ids as arguments, so each can be applied to a fresh journal
// again and again.
const std::vector<Attack>& attacks() {
    static const std::vector<Attack> all = {
        {"TopicsOneAndFourSwapped",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // Both values belong to the same test and the same key, yet each is sealed for its
             // own topic, so moving them within the test is noticed too.
             swap(raw, QStringLiteral("topics"), QStringLiteral("answers"), topicOf(ids[1], 1), topicOf(ids[1], 4));
         },
         {{1, Damaged}}},
        {"CodesSwappedBetweenTests",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // Two tests are touched, so both must be marked, while the two between and after them
             // stay intact.
             swap(raw, QStringLiteral("tests"), QStringLiteral("code"), idIs(ids[0]), idIs(ids[2]));
         },
         {{0, Damaged}, {2, Damaged}}},
        {"SurnamesSwappedBetweenTests",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             swap(raw, QStringLiteral("tests"), QStringLiteral("surname"), idIs(ids[1]), idIs(ids[3]));
         },
         {{1, Damaged}, {3, Damaged}}},
        {"CodeAndSurnameMovedBetweenColumns",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // An SQL update reads the old row for all its right-hand sides, so one statement
             // exchanges the two columns without a helper value.
             raw.exec(QStringLiteral("UPDATE tests SET code = surname, surname = code WHERE id = ?"), {ids[2]});
         },
         {{2, Damaged}}},
        {"StationChanged",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // The station's name is clear text: everything encrypted still opens, and it is the
             // signature that no longer fits. The reason is therefore the changed record, not the
             // damaged one.
             raw.exec(QStringLiteral("UPDATE tests SET station = 'класс-2' WHERE id = ?"), {ids[1]});
         },
         {{1, Changed}}},
        {"DateChanged",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             raw.exec(QStringLiteral("UPDATE tests SET date_text = '01.01.2025' WHERE id = ?"), {ids[2]});
         },
         {{2, Changed}}},
        {"StartChanged",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // The new start stays on 2 March, between the tests of 1 and 3 March, so the test
             // keeps its place in the order and only its own mark changes.
             raw.exec(QStringLiteral("UPDATE tests SET started_at = '2024-03-02T11:00:00.000+03:00' WHERE id = ?"),
                      {ids[1]});
         },
         {{1, Changed}}},
        {"DurationChanged",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // The duration is known only at the end of a test, so this change tries what was
             // signed with the last step, where the changes above try what was signed with the
             // first.
             raw.exec(QStringLiteral("UPDATE tests SET duration_s = 60 WHERE id = ?"), {ids[3]});
         },
         {{3, Changed}}},
        {"TestDuplicatedUnderANewId",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // The copy carries the step numbers of its source, but the source is expected to stay
             // "ок": a copy that fails by itself must not make an honest test look like a repeated
             // one.
             copyTest(raw, ids[1], QStringLiteral("copy"), QStringLiteral("2024-03-02T09:15:02.000+03:00"));
         },
         {},
         {{QStringLiteral("copy"), Damaged}}},
        {"OlderTestReplayedWithALaterStart",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // The start is later than all four tests, as if the oldest result had been obtained
             // anew. Its values were sealed for the old id and do not open under the new one.
             copyTest(raw, ids[0], QStringLiteral("replayed"), QStringLiteral("2024-03-08T09:15:02.000+03:00"));
         },
         {},
         {{QStringLiteral("replayed"), Damaged}}},
        {"ForgedCompleteTestWithContradictingTotals",
         [](RawFile& raw, const QStringList&, const QString&) { forgeTest(raw); },
         {},
         {{QStringLiteral("forged"), Unsigned}}},
        {"LastStepsOfATestDropped",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // The second test holds the numbers 10–18, so its seventh topic is 17 and its end is
             // 18. With both gone it stops at 16 while the next test begins at 19.
             raw.exec(QStringLiteral("DELETE FROM topics WHERE test_id = ? AND topic = 7"), {ids[1]});
             // Every column of the end is cleared together, so that the row looks like a test
             // interrupted after six topics. Only the gap in the numbers tells the difference, and
             // it is told on this test because its own beginning is still there.
             raw.exec(QStringLiteral("UPDATE tests SET end_text = NULL, finished_at = NULL, duration_s = NULL, totals "
                                     "= NULL, complete = 0, finish_sequence = NULL, finish_signature = NULL WHERE id "
                                     "= ?"),
                      {ids[1]});
         },
         {{1, LostItsEnd}}},
        {"WholeTestDropped",
         [](RawFile& raw, const QStringList& ids, const QString&) {
             // The topics go before their test, so that no topic is left without one. Nothing
             // remains to carry the mark, so it falls on the next test, index 2.
             raw.exec(QStringLiteral("DELETE FROM topics WHERE test_id = ?"), {ids[1]});
             raw.exec(QStringLiteral("DELETE FROM tests WHERE id = ?"), {ids[1]});
         },
         {{2, AfterMissing}}},
        {"StationUnknown",
         [](RawFile& raw, const QStringList&, const QString&) { raw.exec(QStringLiteral("DELETE FROM stations")); },
         {{0, Unknown}, {1, Unknown}, {2, Unknown}, {3, Unknown}}},
        {"StationsKeyReplaced",
         [](RawFile& raw, const QStringList&, const QString&) {
             // The new key is a proper signing key, but the station's id belongs to the old one.
             // This is told ahead of the signatures, which would not fit the new key either, and
             // it concerns all the station's tests.
             raw.exec(QStringLiteral("UPDATE stations SET public_key = ?"), QVariantList{makeSigningKeys().publicKey});
         },
         {{0, KeyNotItsOwn}, {1, KeyNotItsOwn}, {2, KeyNotItsOwn}, {3, KeyNotItsOwn}}},
        {"StationApprovedBehindTheConductorsBack",
         [](RawFile& raw, const QStringList&, const QString&) {
             // The conductor's real decision is wiped first; the next statement then writes an
             // approval with no signature. The word 'approved' in the table is not enough without
             // the signature, so all four tests are marked.
             raw.exec(QStringLiteral("UPDATE stations SET decision = NULL, decision_signature = NULL"));
             raw.exec(QStringLiteral("UPDATE stations SET decision = 'approved', decided_at = '2024-03-05'"));
         },
         {{0, QStringLiteral("решение о станции не подписано проводящим")},
          {1, QStringLiteral("решение о станции не подписано проводящим")},
          {2, QStringLiteral("решение о станции не подписано проводящим")},
          {3, QStringLiteral("решение о станции не подписано проводящим")}}},
    };
    return all;
}

// Runs for each engine given by GetParam(). The helpers share location and ids: writeFour sets
// both, and the others need it, or a test's own writing, to have run before them.
class SignedSteps : public EngineTest {
protected:
    // Four whole tests of one approved station, oldest first.
    void writeFour(Approval approval = Approval::Approved) {
        location = place->make();
        std::vector<WrittenTest> tests;
        // One test a day, from 1 to 4 March, so that the order by start is the order of writing
        // and index i is the test with code К-(i+1) and the step numbers 9i+1 to 9i+9.
        for (int day = 1; day <= 4; ++day) {
            tests.push_back({.code = "К-" + std::to_string(day), .surname = "Фамилия", .date = {2024, 3, day}});
        }
        ASSERT_EQ(writeTests(location, tests, station(), place->outbox(), approval), QString());
        ids = idsOldestFirst(location);
        ASSERT_EQ(ids.size(), 4);
    }
    // Four whole tests in a journal of its own, then the attack's change to them.
    void writeFourAttacked(const Attack& attack) {
        // A new place brings a new journal and a new outbox, so no change meets the traces of the
        // one before and the step numbers begin at 1 again, as the gap 10–18 expects.
        place.emplace(GetParam());
        writeFour();
        RawFile raw(location);
        attack.change(raw, ids, location);
    }
    Outcome list() const { return veltJournal(withJournal(location, {QStringLiteral("list")})); }
    // Opens the journal anew at each call, so that a reader sees what was written or changed since
    // the last one.
    std::unique_ptr<JournalReader> reader() const {
        return JournalReader::open(location, SecretPassphrase(Passphrase));
    }

    QString location;
    QStringList ids;
};

} // namespace

TEST_P(SignedSteps, EachChangeMarksItsTestsWithTheReasonAndLeavesTheOthersIntact) {
    for (const Attack& attack : attacks()) {
        SCOPED_TRACE(attack.name);
        writeFourAttacked(attack);
        const Outcome listed = list();
        // One marked test is enough for 10, though the rest of the list is printed as usual.
        EXPECT_EQ(listed.exitCode, 10) << listed.error.toStdString();
        const std::map<QString, QString> marks = marksOf(listed);
        for (int i = 0; i < ids.size(); ++i) {
            // A test missing from the list is passed over here; its loss has to show in the mark
            // of another test, which the reasons name.
            if (!marks.count(ids[i])) {
                continue; // dropped
            }
            const auto reason = attack.reasons.find(i);
            if (reason == attack.reasons.end()) {
                EXPECT_EQ(marks.at(ids[i]), QStringLiteral("ок")) << i;
            } else {
                EXPECT_TRUE(marks.at(ids[i]).startsWith(QStringLiteral("ОШИБКА: ") + reason->second))
                    << i << ": " << marks.at(ids[i]).toStdString();
            }
        }
        // Copies and forgeries are not among the ids read before the change, so they are looked up
        // by the id the change gave them. They must be listed with a reason, not silently left
        // out.
        for (const auto& [id, reason] : attack.added) {
            ASSERT_TRUE(marks.count(id)) << id.toStdString();
            EXPECT_TRUE(marks.at(id).startsWith(QStringLiteral("ОШИБКА: ") + reason)) << marks.at(id).toStdString();
        }
        // These are the surnames of the four written tests and of the forged one. A complaint
        // about a changed test must not carry a person's name into the error output.
        for (const char* surname : {"Фамилия", "Подделова"}) {
            EXPECT_FALSE(listed.error.contains(QString::fromUtf8(surname)));
        }
    }
}

// The list the window and the norms read, whose tests are opened on many threads at once and whose sequence
// numbers are judged only once every test is read, marks each test as the command's reading does.
TEST_P(SignedSteps, TheListMarksEachChangedTestAsTheReadingOfEveryTestDoes) {
    for (const Attack& attack : attacks()) {
        SCOPED_TRACE(attack.name);
        writeFourAttacked(attack);
        const std::unique_ptr<JournalReader> opened = reader();
        std::map<QString, StoredTest> listed;
        // The first function receives the tests in batches and moves them into the map. The second
        // receives the problems found across tests, by id, and adds them to tests already
        // collected; without it, gaps and repeated numbers would be missing from the comparison.
        opened->listTests(
            [&](std::vector<ListedTest>& batch) {
                for (ListedTest& test : batch) {
                    listed[test.test.id] = std::move(test.test);
                }
            },
            [&](const QHash<QString, QString>& problems) {
                for (auto& [id, test] : listed) {
                    if (problems.contains(id)) {
                        test.failLater(problems.value(id));
                    }
                }
            });
        const std::vector<StoredTest> read = opened->tests();
        // Equal sizes, together with finding every read id below, mean that both ways give the
        // same set of tests.
        ASSERT_EQ(listed.size(), read.size());
        for (const StoredTest& test : read) {
            ASSERT_TRUE(listed.count(test.id)) << test.id.toStdString();
            // The whole text is compared here, not only its beginning, and the code as well, so a
            // failed test must show the same in both.
            EXPECT_EQ(listed.at(test.id).problem, test.problem) << test.id.toStdString();
            EXPECT_EQ(listed.at(test.id).code, test.code) << test.id.toStdString();
        }
    }
}

// The conductor's deletion leaves no gap a reader takes for a drop.
TEST_P(SignedSteps, ATestTheConductorDeletedIsNoDrop) {
    writeFour();
    // Index 1 is the same test that WholeTestDropped removes by hand. Deleted through the command,
    // it leaves a row in removed_steps that accounts for its numbers 10–18, and the third test
    // stays "ок".
    const Outcome deleted = veltJournal(
        withJournal(location, {QStringLiteral("delete"), QStringLiteral("--id"), ids[1], QStringLiteral("--yes")}));
    ASSERT_EQ(deleted.exitCode, 0) << deleted.error.toStdString();
    EXPECT_EQ(RawFile(location).value(QStringLiteral("SELECT count(*) FROM removed_steps")).toInt(), 1);
    const Outcome listed = list();
    EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    EXPECT_EQ(listed.out.count("\tок\n"), 3);
}

// A station's tests wait for its approval, are valid once it is approved, and those it writes after its
// revocation are not.
TEST_P(SignedSteps, AStationsTestsAreValidOnlyWhileTheConductorApprovesIt) {
    writeFour(Approval::Pending);
    Outcome listed = list();
    EXPECT_EQ(listed.exitCode, 10);
    for (const auto& [id, mark] : marksOf(listed)) {
        EXPECT_TRUE(mark.startsWith(QStringLiteral("ОШИБКА: ") + Pending)) << mark.toStdString();
    }
    // The count is of stations, not of tests: one approval covers all four. The tests themselves
    // are not written again, yet the next listing ends with 0.
    ASSERT_EQ(StationApprovals::approvePending(*reader()), 1);
    EXPECT_EQ(list().exitCode, 0);

    ASSERT_EQ(StationApprovals::revoke(*reader(), {StationApprovals::read(*reader()).front().id}), 1);
    // Pending keeps the helper from approving the station again, which would undo the revocation.
    // The outbox is the same, so the numbers go on from 36 to 37–45 and the revocation is the only
    // reason to expect.
    ASSERT_EQ(writeTests(location, {{.code = "К-5", .surname = "Фамилия", .date = {2024, 3, 5}}}, station(),
                         place->outbox(), Approval::Pending),
              QString());
    listed = list();
    EXPECT_EQ(listed.exitCode, 10);
    const std::map<QString, QString> marks = marksOf(listed);
    ASSERT_EQ(marks.size(), 5u);
    // ids still holds the four tests written before the revocation, and these keep their validity.
    for (const QString& id : ids) {
        EXPECT_EQ(marks.at(id), QStringLiteral("ок"));
    }
    // The fifth test is dated 5 March, later than the others, so it is the last of the ids read
    // anew.
    const QString later = idsOldestFirst(location).last();
    EXPECT_TRUE(marks.at(later).startsWith(QStringLiteral("ОШИБКА: ") + Revoked)) << marks.at(later).toStdString();
}

// A station that lost its outbox, and with it the count of its steps, numbers them again from 1: the numbers its
// steps share are told.
TEST_P(SignedSteps, NumbersGivenTwiceMarkTheTestsThatShareThem) {
    writeFour();
    // The station keeps its keys and loses only its count. The fifth test is therefore properly
    // signed but takes 1–9, the numbers of the first test.
    ASSERT_TRUE(QFile::remove(place->outbox().path));
    ASSERT_EQ(
        writeTests(location, {{.code = "К-5", .surname = "Фамилия", .date = {2024, 3, 5}}}, station(), place->outbox()),
        QString());
    const Outcome listed = list();
    EXPECT_EQ(listed.exitCode, 10);
    const std::map<QString, QString> marks = marksOf(listed);
    const QString replayed = QStringLiteral("ОШИБКА: номер шага станции в этом тесте встречается в журнале дважды");
    EXPECT_TRUE(marks.at(ids[0]).startsWith(replayed)) << marks.at(ids[0]).toStdString();
    EXPECT_TRUE(marks.at(idsOldestFirst(location).last()).startsWith(replayed));
    // Starts at 1 because the first test shares its numbers with the new one. The other three hold
    // 10–36, which nothing repeats. Both sharing tests are marked, since the numbers alone do not
    // tell which came first.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(marks.at(ids[i]), QStringLiteral("ок")) << i;
    }
}

// An observer's assessment is kept as one: its kind and the person assessed are signed with its beginning and
// sealed in their place, so that it can neither pass for a self test nor be moved to another person.
TEST_P(SignedSteps, AnObserversAssessmentKeepsItsKindAndThePersonAssessed) {
    struct Change {
        const char* name;
        std::function<void(RawFile& raw, const QStringList& ids)> apply;
        std::map<int, QString> reasons;
    };
    // Oldest first: the subject's self test, a named and an anonymous observer's assessment of the subject.
    const std::vector<Change> changes = {
        {"Unchanged", [](RawFile&, const QStringList&) {}, {}},
        {"AssessmentPassedOffAsASelfTest",
         [](RawFile& raw, const QStringList& ids) {
             // The code still opens in its place, so nothing is damaged; the kind signed with the
             // beginning is what no longer fits.
             raw.exec(QStringLiteral("UPDATE tests SET kind = 'self', subject_code = NULL WHERE id = ?"), {ids[1]});
         },
         {{1, Changed}}},
        {"SelfTestPassedOffAsAnAssessment",
         [](RawFile& raw, const QStringList& ids) {
             // The sealed person is borrowed from the second test, so the first question mark is
             // the source and the second the row changed. The value was sealed for another test
             // and does not open here.
             raw.exec(QStringLiteral("UPDATE tests SET kind = 'observer', subject_code = (SELECT subject_code FROM "
                                     "tests WHERE id = ?) WHERE id = ?"),
                      {ids[1], ids[0]});
         },
         {{0, Damaged}}},
        {"AssessedPersonsSwapped",
         [](RawFile& raw, const QStringList& ids) {
             // Both observers assessed the same person, К-1, so the swap would not alter a single
             // opened value. It is still noticed, because each value is sealed for its own test.
             swap(raw, QStringLiteral("tests"), QStringLiteral("subject_code"), idIs(ids[1]), idIs(ids[2]));
         },
         {{1, Damaged}, {2, Damaged}}},
        {"ObserverAndAssessedPersonSwapped",
         [](RawFile& raw, const QStringList& ids) {
             raw.exec(QStringLiteral("UPDATE tests SET code = subject_code, subject_code = code WHERE id = ?"),
                      {ids[1]});
         },
         {{1, Damaged}}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        place.emplace(GetParam());
        location = place->make();
        ASSERT_EQ(writeTests(location,
                             {{.code = "К-1", .surname = "Фамилия", .date = {2024, 3, 1}},
                              {.code = "Н-2", .surname = "", .date = {2024, 3, 2}, .assessedCode = "К-1"},
                              {.code = "", .surname = "", .date = {2024, 3, 3}, .assessedCode = "К-1"}},
                             station(), place->outbox()),
                  QString());
        ids = idsOldestFirst(location);
        ASSERT_EQ(ids.size(), 3);
        {
            // The block closes the raw connection before the journal is opened by the reader.
            RawFile raw(location);
            change.apply(raw, ids);
        }
        // The tests are compared by index below, so they must come oldest first, in the same order
        // as ids.
        const std::vector<StoredTest> tests = reader()->tests();
        ASSERT_EQ(tests.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const auto reason = change.reasons.find(i);
            if (reason == change.reasons.end()) {
                EXPECT_EQ(tests[i].problem, QString()) << i;
            } else {
                EXPECT_TRUE(tests[i].problem.startsWith(reason->second)) << i << ": " << tests[i].problem.toStdString();
                // Nothing opened from it is shown: not whom it would have assessed either.
                EXPECT_EQ(tests[i].subjectCode, QString()) << i;
            }
        }
        // Only the unchanged journal has no reasons. It shows that the three kinds of record are
        // read back as written: a self test names no assessed person, and an anonymous assessment
        // has an empty code but still names whom it assessed.
        if (change.reasons.empty()) {
            const auto self = questionnaire::Perspective::Self;
            const auto observer = questionnaire::Perspective::Observer;
            EXPECT_EQ(tests[0].kind, self);
            EXPECT_EQ(tests[0].subjectCode, QString());
            EXPECT_EQ(tests[1].kind, observer);
            EXPECT_EQ(tests[1].code, QStringLiteral("Н-2"));
            EXPECT_EQ(tests[1].subjectCode, QStringLiteral("К-1"));
            EXPECT_EQ(tests[2].kind, observer);
            EXPECT_EQ(tests[2].code, QString());
            EXPECT_EQ(tests[2].subjectCode, QStringLiteral("К-1"));
        }
    }
}

// Every test above runs once for each engine, a journal in a file and one on a server, with the
// same expectations.
INSTANTIATE_FOR_BOTH_ENGINES(SignedSteps);

int main(int argc, char** argv) {
    // The application object is made before any test runs and lives until the last has ended, as
    // Qt's classes expect.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
