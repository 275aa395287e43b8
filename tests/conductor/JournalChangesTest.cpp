// SPDX-License-Identifier: GPL-3.0-or-later
// The verbs that change a journal (delete, forget-surname, team-name, passphrase) run as a conductor runs them, on
// real journals over both engines, and what they changed read back with list, export and team.

#include "journal/JournalReader.h"
#include "tests/conductor/CommandRuns.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

using namespace journal;
using namespace journal::testing;

namespace {

// Runs the journal's changing verbs as separate command lines and judges each run by three things:
// its exit code, the text on its error stream, and what the journal holds afterwards. The fixture
// fills a fresh journal before each case, and its helpers read the state back through other verbs.
// Since ids are made on writing, a case first asks list for the id of a code and then passes it to
// the verb. Refusals are proved by comparing a digest of the journal taken before and after. The
// two plain tests at the end work on journal files alone: one holds a read transaction open during
// a change, the other goes through misused arguments.
QStringList idArguments(const QStringList& ids) {
    QStringList arguments;
    for (const QString& id : ids) {
        // Each id gets an option of its own, so two ids a and b become --id a --id b.
        arguments << QStringLiteral("--id") << id;
    }
    return arguments;
}

// Three whole tests of the codes К-1, К-2 and К-3, each with a surname; in a file and on the server.
class ChangedJournal : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked about here before place is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        path = place->make();
        // The element type is deduced from the first entry alone, and the bare braces after it
        // convert to that type. Whichever entry comes first must spell out std::pair.
        for (const auto& [code, surname] : {std::pair{"К-1", "Иванова"}, {"К-2", "Петров"}, {"К-3", "Сидоров"}}) {
            // writeTests answers with the text of a problem, so an empty string means the test was
            // written. The three tests give no start of their own and therefore share the default
            // one.
            ASSERT_EQ(writeTests(path, {{.code = code, .surname = surname}}, station(), place->outbox()), QString());
        }
    }
    // The input is what the program reads as its standard input. By default that is the right
    // passphrase on one line; cases with a wrong passphrase, or with an old and a new one, pass
    // their own.
    Outcome run(const QStringList& arguments, const QByteArray& input = Passphrase + "\n") const {
        return veltJournal(withJournal(path, arguments), input);
    }
    // The surname of every test list shows, by its code.
    std::map<QString, QString> surnames(const QByteArray& passphrase = Passphrase) const {
        // Works only with the passphrase the journal has at that moment, so after a change of
        // passphrase the new one must be handed in.
        const Outcome listed = run({QStringLiteral("list")}, passphrase + "\n");
        EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();
        // Keyed by code, so tests sharing a code would fall into one entry: a size of 3 means
        // three different codes, not merely three rows.
        std::map<QString, QString> found;
        const QStringList lines = QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Unlike the lines, the cells are split with the empty ones kept. A forgotten surname
            // or another empty cell must not shift the later columns, as the code is taken from
            // cell 4 and the surname from cell 7.
            const QStringList cells = lines[i].split(QLatin1Char('\t'));
            found[cells.value(4)] = cells.value(7);
        }
        return found;
    }
    // The id of the test of each code.
    QString idOf(const QString& code) const {
        // Each call runs the program once more with the original passphrase, so ids are to be
        // fetched before a case deletes the test or changes the passphrase.
        const Outcome listed = run({QStringLiteral("list")});
        for (const QString& line : QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            // The header needs no skipping here, because its cell 4 holds a column title and not
            // one of the codes. The first match wins, and its id is the first cell of the line.
            if (cells.value(4) == code) {
                return cells.front();
            }
        }
        // The ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded and an empty id goes back to the caller.
        ADD_FAILURE() << "no test of code " << code.toStdString();
        return {};
    }
    // The codes of the team of that name as the team command reports them, in order: all three tests prefer the
    // Коллективист.
    QStringList teamCodes(const QString& team, int expectedExit = 0) const {
        const QString file = place->file(QStringLiteral("team.csv"));
        const Outcome reported =
            run({QStringLiteral("team"), QStringLiteral("--team"), team, QStringLiteral("--format"),
                 QStringLiteral("csv"), QStringLiteral("--output"), file});
        EXPECT_EQ(reported.exitCode, expectedExit) << reported.error.toStdString();
        // A refused report leaves nothing to read, and the file may still be the one an earlier
        // call in the same case wrote. The exit code decides, and the caller gets an empty list.
        if (reported.exitCode != 0) {
            return {};
        }
        for (const Row& row : readCsv(file, QLatin1Char(';'))) {
            if (row.front() == QStringLiteral("Коллективист")) {
                // The codes start at the third cell. The rest of the row can hold empty cells,
                // which are dropped so that only real codes are compared.
                QStringList codes(row.begin() + 2, row.end());
                codes.removeAll(QString());
                codes.sort(); // the tests begun at the same moment come in any order
                return codes;
            }
        }
        ADD_FAILURE() << "no row of the Коллективист";
        return {};
    }

    QString path;
};

TEST_P(ChangedJournal, DeleteRemovesTheTestsGivenInOneCallAndKeepsTheRest) {
    // К-1 is given twice on purpose: three --id options name two tests, and the message must count
    // 2. The ids are all looked up before the delete starts.
    const Outcome deleted = run(QStringList{QStringLiteral("delete"), QStringLiteral("--yes")} +
                                idArguments({idOf("К-1"), idOf("К-3"), idOf("К-1")}));
    ASSERT_EQ(deleted.exitCode, 0) << deleted.error.toStdString();
    EXPECT_TRUE(deleted.error.contains(QStringLiteral("удалено: 2 теста"))) << deleted.error.toStdString();
    EXPECT_EQ(surnames(), (std::map<QString, QString>{{"К-2", "Петров"}}));
}

// A test begun today and not finished may still be going on at a station: delete says so, as the window does, and
// of no other test.
TEST_P(ChangedJournal, DeleteWarnsOfATestBegunTodayAndNotFinished) {
    const QDate today = QDate::currentDate();
    // The two new tests separate the halves of the condition. С-4 is unfinished and dated today,
    // Л-5 is unfinished but keeps the default date, and К-1 from SetUp is finished. Only С-4 meets
    // both halves.
    ASSERT_EQ(writeTests(path,
                         {{.code = "С-4",
                           .surname = "Смирнов",
                           .date = {today.year(), today.month(), today.day()},
                           .topics = 2,
                           .finish = false},
                          {.code = "Л-5", .surname = "Лосев", .topics = 3, .finish = false}},
                         station(), place->outbox()),
              QString());
    struct Deletion {
        const char* code;
        bool warned;
    };
    // The tests are deleted one per run, so that a warning can be laid to exactly one of them.
    for (const Deletion& deletion : {Deletion{"К-1", false}, Deletion{"Л-5", false}, Deletion{"С-4", true}}) {
        const Outcome deleted = run(QStringList{QStringLiteral("delete"), QStringLiteral("--yes")} +
                                    idArguments({idOf(QString::fromUtf8(deletion.code))}));
        // The warning does not hold the deletion back: with --yes the run for С-4 also exits with
        // 0, and the final check finds that test gone.
        ASSERT_EQ(deleted.exitCode, 0) << deleted.error.toStdString();
        // Comparing with warned checks both directions: the full sentence must be there for С-4
        // and missing for the other two.
        EXPECT_EQ(deleted.error.contains(QStringLiteral("Не завершены и начаты сегодня: «С-4». Возможно, станция еще "
                                                        "проводит тест")),
                  deletion.warned)
            << deletion.code << ": " << deleted.error.toStdString();
        // The single word is looked for as well, so that a warning in other words would still be
        // noticed where none is expected.
        EXPECT_EQ(deleted.error.contains(QStringLiteral("станция")), deletion.warned) << deletion.code;
    }
    EXPECT_EQ(surnames(), (std::map<QString, QString>{{"К-2", "Петров"}, {"К-3", "Сидоров"}}));
}

TEST_P(ChangedJournal, ForgetSurnameEmptiesTheSurnameAndKeepsTheCodeAndTheTotals) {
    const Outcome forgotten =
        run(QStringList{QStringLiteral("forget-surname"), QStringLiteral("--yes")} + idArguments({idOf("К-2")}));
    ASSERT_EQ(forgotten.exitCode, 0) << forgotten.error.toStdString();
    EXPECT_TRUE(forgotten.error.contains(QStringLiteral("фамилия удалена из 1 теста")))
        << forgotten.error.toStdString();

    const QString file = place->file(QStringLiteral("tests.csv"));
    ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv"),
                   QStringLiteral("--output"), file})
                  .exitCode,
              0);
    const std::vector<Row> rows = readCsv(file, QLatin1Char(';'));
    // The header and the three tests of SetUp: forgetting a surname must not drop the row.
    ASSERT_EQ(rows.size(), 4u);
    // Columns are found by their header name, so the checks do not depend on the order of the
    // export. For a name the header lacks, the result is the index just past its last cell.
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), QString::fromUtf8(name)) -
                                        rows[0].begin());
    };
    for (std::size_t row = 1; row < rows.size(); ++row) {
        const bool forgottenRow = rows[row].at(column("code")) == QStringLiteral("К-2");
        // Holds in both directions: the surname is empty in the row of К-2 and still filled in the
        // other two.
        EXPECT_EQ(rows[row].at(column("surname")).isEmpty(), forgottenRow) << row;
        EXPECT_EQ(rows[row].at(column("complete")), QStringLiteral("1")) << row;
        // All three tests were written with the same answers, so the row of К-2 must show the same
        // total as the untouched ones.
        EXPECT_EQ(rows[row].at(column("T4S5")), QStringLiteral("4")) << row;
    }
    // Once more: it had none left.
    const Outcome again =
        run(QStringList{QStringLiteral("forget-surname"), QStringLiteral("--yes")} + idArguments({idOf("К-2")}));
    // Forgetting twice is no error: the second run also exits with 0, and only its message
    // differs.
    EXPECT_EQ(again.exitCode, 0) << again.error.toStdString();
    EXPECT_TRUE(again.error.contains(QStringLiteral("уже не было"))) << again.error.toStdString();
}

// An observer's assessment has no surname to forget: it stays as its station signed it, and valid.
TEST_P(ChangedJournal, ForgetSurnameLeavesAnObserversAssessmentValid) {
    ASSERT_EQ(writeTests(path, {{.code = "Н-1", .surname = "", .assessedCode = "К-1"}}, station(), place->outbox()),
              QString());
    // This reader lives to the end of the test, so the verb runs, and must succeed, beside an open
    // reader.
    const std::unique_ptr<JournalReader> before = JournalReader::open(path, SecretPassphrase(Passphrase));
    QStringList ids;
    for (const StoredTest& test : before->tests()) {
        ids << test.id;
    }
    // Three tests from SetUp and the observer's one. All four ids go into a single call, which
    // mixes tests that have a surname with one that has none.
    ASSERT_EQ(ids.size(), 4);
    const Outcome forgotten =
        run(QStringList{QStringLiteral("forget-surname"), QStringLiteral("--yes")} + idArguments(ids));
    ASSERT_EQ(forgotten.exitCode, 0) << forgotten.error.toStdString();
    // Opened anew to read what the verb left. An empty problem is expected of all four, so the
    // tests whose surname was removed must stay valid too.
    for (const StoredTest& test : JournalReader::open(path, SecretPassphrase(Passphrase))->tests()) {
        EXPECT_EQ(test.problem, QString()) << test.code.toStdString();
        EXPECT_EQ(test.surname, QString()) << test.code.toStdString();
    }
}

TEST_P(ChangedJournal, TeamNameGivesTheTeamThatTheTeamReportFindsAndClearTakesItAway) {
    // Looked up once and used for both naming and clearing.
    const QStringList two = idArguments({idOf("К-1"), idOf("К-3")});
    const Outcome named =
        run(QStringList{QStringLiteral("team-name"), QStringLiteral("--team"), QStringLiteral("  Склад   №1 ")} + two);
    ASSERT_EQ(named.exitCode, 0) << named.error.toStdString();
    EXPECT_TRUE(named.error.contains(QStringLiteral("команда «Склад №1» назначена для 2 тестов")))
        << named.error.toStdString();
    // К-2 was not named in the call and must not appear in the team.
    EXPECT_EQ(teamCodes(QStringLiteral("Склад №1")), (QStringList{"К-1", "К-3"}));

    const Outcome cleared = run(QStringList{QStringLiteral("team-name"), QStringLiteral("--clear")} + two);
    ASSERT_EQ(cleared.exitCode, 0) << cleared.error.toStdString();
    // With the name cleared no test belongs to the team, and the report exits with 9. The check is
    // made inside teamCodes, so its empty result is not used.
    teamCodes(QStringLiteral("Склад №1"), 9);
}

TEST_P(ChangedJournal, PassphraseChangesItSoThatTheNewOneOpensTheJournalAndTheOldOneNoLonger) {
    // The digest comes from place and not from a file hash, because this case also runs on the
    // server, where there is no journal file.
    const QByteArray before = place->digest();
    struct Refused {
        QByteArray input;
        int exitCode;
        // Left out by the first two refusals, which are judged by exit code and digest alone.
        QString reason = {};
    };
    // The old passphrase is the first line and the new one the second. A wrong old one gives 3, an
    // unacceptable new one 2. The last entry, qwertyuiop12, has exactly 12 characters: it passes
    // the rule on length and so reaches the one on easy guesses.
    const std::vector<Refused> refusals = {
        {"wrong\n" + NewPassphrase + "\n", 3},
        {Passphrase + "\n\n", 2}, // an empty new one
        {Passphrase + "\n1\n", 2, QStringLiteral("пароль короче 12 знаков: ")},
        {Passphrase + "\nqwertyuiop12\n", 2, QStringLiteral("пароль легко подобрать: ")},
    };
    for (const Refused& refused : refusals) {
        // Inside this loop the local run hides the fixture's function of that name, so the program
        // is called directly.
        const Outcome run = veltJournal(withJournal(path, {QStringLiteral("passphrase")}), refused.input);
        EXPECT_EQ(run.exitCode, refused.exitCode) << run.error.toStdString();
        EXPECT_TRUE(run.error.contains(refused.reason)) << run.error.toStdString();
        // Compared after each refusal, so a failure points to the input that changed the journal.
        EXPECT_EQ(place->digest(), before) << refused.input.toStdString();
    }

    const Outcome changed = run({QStringLiteral("passphrase")}, Passphrase + "\n" + NewPassphrase + "\n");
    ASSERT_EQ(changed.exitCode, 0) << changed.error.toStdString();
    EXPECT_TRUE(changed.error.contains(QStringLiteral("пароль журнала изменен"))) << changed.error.toStdString();
    EXPECT_EQ(surnames(NewPassphrase).size(), 3u);
    // Reads with the default input, which is still the old passphrase.
    EXPECT_EQ(run({QStringLiteral("list")}).exitCode, 3);
}

TEST_P(ChangedJournal, AnUnknownIdOrAWrongPassphraseChangesNothing) {
    // One id is real and one is not. The call must be refused as a whole, with К-1 left untouched,
    // and not be carried out for the id it knows.
    const QStringList ids = idArguments({idOf("К-1"), QStringLiteral("no-such-test")});
    const std::vector<QStringList> verbs = {
        {"delete", "--yes"},
        {"forget-surname", "--yes"},
        {"team-name", "--team", "Склад"},
    };
    // Taken once for all verbs. The list runs made by idOf within the loop fall between the two
    // digests, so reading must leave the digest alone too.
    const QByteArray before = place->digest();
    for (const QStringList& verb : verbs) {
        const Outcome unknown = run(verb + ids);
        EXPECT_EQ(unknown.exitCode, 8) << verb.join(' ').toStdString();
        EXPECT_TRUE(unknown.error.contains(QStringLiteral("«no-such-test»"))) << unknown.error.toStdString();
        // The message names just the id that was not found. Looking up К-1 here also requires that
        // the refused verb left the test in place.
        EXPECT_FALSE(unknown.error.contains(idOf("К-1"))) << unknown.error.toStdString();
        // Here the id is real, so the passphrase is the only ground for refusal, and the exit code
        // is 3 instead of 8.
        const Outcome wrong = run(verb + idArguments({idOf("К-1")}), "wrong\n");
        EXPECT_EQ(wrong.exitCode, 3) << verb.join(' ').toStdString();
        EXPECT_EQ(place->digest(), before) << verb.join(' ').toStdString();
    }
    EXPECT_EQ(surnames().size(), 3u);
    EXPECT_EQ(surnames().at("К-1"), QStringLiteral("Иванова"));
    teamCodes(QStringLiteral("Склад"), 9);
}

// Cases written with TEST_P run only when instantiated; this gives each of those above a run on
// either engine.
INSTANTIATE_FOR_BOTH_ENGINES(ChangedJournal);

// A program that reads the journal file from a moment before the change keeps the changed pages out of the file
// and the old ones (a deleted test, a surname, the key under the old passphrase) in its log: the verb says that
// what it removed is still on the disk and what to do, never that it is done. Once the reader is gone, the next
// change folds the log and empties it.
TEST(JournalChangesOnAFile, AReaderOfAnOlderStateMakesTheChangeFailAndSayWhatToDo) {
    struct Change {
        QStringList verb;
        const char* doneText;
        // False for the passphrase verb, which concerns the journal as a whole and takes no --id.
        bool takesId = true;
        QByteArray input = Passphrase + "\n";
        // The input of the second run. It differs for the passphrase verb because the first
        // change, although reported as failed, has taken effect: NewPassphrase is already the
        // current one.
        QByteArray inputAgain = Passphrase + "\n";
    };
    const std::vector<Change> changes = {
        {{"delete", "--yes"}, "удалено:"},
        {{"forget-surname", "--yes"}, "фамилия удалена"},
        {{"passphrase"},
         "пароль журнала изменен",
         false,
         Passphrase + "\n" + NewPassphrase + "\n",
         NewPassphrase + "\ncopper meadow whistles at dusk\n"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.verb.front().toStdString());
        const JournalFolder folder;
        const QString path = folder.make();
        ASSERT_EQ(writeTests(path, {{.code = "К-1", .surname = "Иванова"}, {.code = "К-2", .surname = "Петров"}}),
                  QString());
        // Read straight from the table. Each cell is followed by a bar and each row by a line
        // break, so a row of one column ends in "|\n", and splitting there leaves the bare ids.
        const QStringList ids = QString::fromLatin1(RawFile(path).rows(QStringLiteral("SELECT id FROM tests ORDER BY "
                                                                                      "started_at, id")))
                                    .split(QStringLiteral("|\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(ids.size(), 2);
        const auto arguments = [&](const QString& id) {
            return change.takesId ? change.verb + idArguments({id}) : change.verb;
        };
        Outcome changed;
        {
            const RawJournal reader(path);
            ASSERT_EQ(reader.run(QStringLiteral("BEGIN")), QString());
            // BEGIN alone takes no snapshot in SQLite; the first read does. Without this SELECT
            // the reader would not hold the older state, and the change could finish normally.
            ASSERT_EQ(reader.value(QStringLiteral("SELECT count(*) FROM tests")).toInt(), 2);
            // The change must run between the SELECT and the COMMIT, while the snapshot is held.
            changed = veltJournal(withJournal(path, arguments(ids[0])), change.input);
            ASSERT_EQ(reader.run(QStringLiteral("COMMIT")), QString());
        }
        EXPECT_EQ(changed.exitCode, 1) << changed.error.toStdString();
        // The words for success must be absent, not merely followed by a warning.
        EXPECT_FALSE(changed.error.contains(QString::fromUtf8(change.doneText))) << changed.error.toStdString();
        EXPECT_TRUE(changed.error.contains(QStringLiteral("не заверш"))) << changed.error.toStdString();
        EXPECT_TRUE(changed.error.contains(QStringLiteral("прежние данные еще лежат на диске")))
            << changed.error.toStdString();
        EXPECT_TRUE(changed.error.contains(QStringLiteral("закройте станции и окна"))) << changed.error.toStdString();

        // The second run takes the other test, as the first was already changed: a deleted id
        // would be refused as unknown, and an emptied surname would be reported as already gone.
        const Outcome again = veltJournal(withJournal(path, arguments(ids[1])), change.inputAgain);
        EXPECT_EQ(again.exitCode, 0) << again.error.toStdString();
        EXPECT_TRUE(again.error.contains(QString::fromUtf8(change.doneText))) << again.error.toStdString();
        // QFileInfo gives 0 for a file that does not exist, so a log that was emptied and one that
        // was removed both pass.
        EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    }
}

TEST(JournalChangesCommandLine, WhatCannotBeCarriedOutAsGivenExitsWithTwoAndChangesNothing) {
    const JournalFolder folder;
    const QString path = folder.make();
    ASSERT_EQ(writeTests(path, {{.code = "К-1", .surname = "Иванова"}}), QString());
    // The second line of the list is the only test, and its part before the first tab is the id.
    // Missing output gives an empty string, which the assertion below stops at.
    const QString id = [&] {
        const Outcome listed = veltJournal(withJournal(path, {QStringLiteral("list")}));
        return QString::fromUtf8(listed.out).split(QLatin1Char('\n')).value(1).section(QLatin1Char('\t'), 0, 0);
    }();
    ASSERT_FALSE(id.isEmpty());
    const QByteArray before = fileHash(path);
    struct UsageCase {
        QStringList arguments;
        QString told;
        QByteArray input = Passphrase + "\n";
    };
    // An empty --id counts as none, and a team name of spaces alone as empty. team-name wants
    // exactly one of --team and --clear, so giving neither and giving both end in the same
    // message. The last two entries differ in their input: one has an empty second line, the other
    // ends after the first.
    const std::vector<UsageCase> cases = {
        {{"delete", "--yes"}, "нужен --id ID"},
        {{"delete", "--yes", "--id", ""}, "нужен --id ID"},
        {{"delete", "--id", id}, "без терминала укажите --yes"},
        {{"forget-surname", "--id", id}, "без терминала укажите --yes"},
        {{"delete", "--id", id, "--yes", "--team", "Склад"}, "у команды delete нет параметра «--team»"},
        {{"team-name", "--team", "Склад"}, "нужен --id ID"},
        {{"team-name", "--id", id}, "нужен --team NAME или --clear"},
        {{"team-name", "--id", id, "--team", "Склад", "--clear"}, "нужен --team NAME или --clear"},
        {{"team-name", "--id", id, "--team", "  "}, "--team: пустое название"},
        {{"team-name", "--id", id, "--clear=yes"}, "«--clear» пишется без значения"},
        {{"passphrase", "--id", id}, "у команды passphrase нет параметра «--id»"},
        {{"passphrase"}, "пароль не может быть пустым", Passphrase + "\n\n"},
        {{"passphrase"}, "пароль не может быть пустым", Passphrase + "\n"},
    };
    for (const UsageCase& c : cases) {
        const Outcome run = veltJournal(withJournal(path, c.arguments), c.input);
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.error.contains(c.told))
            << c.arguments.join(' ').toStdString() << ": " << run.error.toStdString();
    }
    // Without a terminal the passphrase needs --passphrase-stdin, for every verb.
    for (const QStringList& verb : std::vector<QStringList>{{"delete", "--yes", "--id", id},
                                                            {"forget-surname", "--yes", "--id", id},
                                                            {"team-name", "--id", id, "--team", "Склад"},
                                                            {"passphrase"}}) {
        // The arguments are put together by hand because withJournal would add --passphrase-stdin,
        // the very option whose absence is tested.
        const Outcome run = veltJournal(verb + QStringList{QStringLiteral("--journal"), path});
        EXPECT_EQ(run.exitCode, 2) << verb.join(' ').toStdString();
        EXPECT_TRUE(run.error.contains(QStringLiteral("--passphrase-stdin"))) << run.error.toStdString();
    }
    // Checked once after both loops, so it covers all the refused calls together.
    EXPECT_EQ(fileHash(path), before);
}

} // namespace

int main(int argc, char** argv) {
    // Qt needs an application object before its SQL drivers are used, so it is made ahead of the
    // tests and outlives them.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
