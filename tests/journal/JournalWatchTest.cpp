// SPDX-License-Identifier: GPL-3.0-or-later
// What another program changes in a journal while a conductor reads it, on both engines: the reader tells
// the tests new, changed and gone since its marks and opens only those, and the watcher says that something
// changed at all.

#include "journal/JournalMaintenance.h"
#include "journal/JournalReader.h"
#include "journal/JournalWatcher.h"
#include "journal/TeamNames.h"
#include "tests/support/JournalFiles.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace journal;
using namespace journal::testing;

namespace {

class JournalChangesOn : public EngineTest {
protected:
    // The id of the test with this code.
    static QString idOf(JournalReader& reader, const QString& code) {
        const std::vector<StoredTest> tests = reader.tests();
        const auto found =
            std::find_if(tests.begin(), tests.end(), [&](const StoredTest& test) { return test.code == code; });
        return found == tests.end() ? QString() : found->id;
    }
};

TEST_P(JournalChangesOn, TheReaderOpensOnlyTheTestsNewOrChangedAndNamesThoseGone) {
    const QString path = place->make();
    for (const char* code : {"К-1", "К-2", "К-3"}) {
        ASSERT_EQ(writeTests(path, {{.code = code, .surname = "Фамилия"}}), QString());
    }
    const std::unique_ptr<JournalReader> reader = JournalReader::open(path, journal::SecretPassphrase(Passphrase));
    TestMarks marks = reader->marks();
    const QString teamed = idOf(*reader, QStringLiteral("К-1"));
    const QString unnamed = idOf(*reader, QStringLiteral("К-2"));
    const QString deleted = idOf(*reader, QStringLiteral("К-3"));
    ASSERT_EQ(writeTests(path, {{.code = "К-4", .surname = "Новая", .topics = 3, .finish = false}}), QString());
    TeamNames::assign(*reader, {teamed}, QStringLiteral("Склад"));
    removeSurnames(*reader, {unnamed}, AuditSigner::of(*reader));
    deleteTests(path, {deleted}, AuditSigner::of(*reader));

    const TestChanges changes = reader->changesSince(marks);
    QStringList codes;
    for (const StoredTest& test : changes.tests) {
        codes << test.code;
        EXPECT_EQ(test.surname.isEmpty(), test.id == unnamed) << test.code.toStdString();
    }
    codes.sort();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("К-1"), QStringLiteral("К-2"), QStringLiteral("К-4")}));
    EXPECT_EQ(changes.teams, (QHash<QString, QString>{{teamed, QStringLiteral("Склад")}}));
    EXPECT_EQ(changes.removed, QStringList{deleted});
    // The marks are now the journal's: nothing more has changed.
    EXPECT_TRUE(reader->changesSince(marks).empty());
}

// Each test as a line of every value a reading gives of it, and its team.
QStringList described(const std::vector<StoredTest>& tests, const QHash<QString, QString>& teams) {
    QStringList lines;
    for (const StoredTest& test : tests) {
        QStringList totals;
        for (const int total : test.totals.value_or(questionnaire::RoleScores{})) {
            totals << QString::number(total);
        }
        lines << QStringList{test.id,
                             test.station,
                             test.programVersion,
                             test.dateText,
                             test.startText,
                             test.endText,
                             test.startedAt.toString(Qt::ISODateWithMs),
                             test.finishedAt.toString(Qt::ISODateWithMs),
                             QString::number(test.durationSeconds.value_or(-1)),
                             QString::number(test.complete),
                             test.code,
                             test.surname,
                             test.totals ? totals.join(QLatin1Char(',')) : QString(),
                             QString::number(test.topics.size()),
                             teams.value(test.id)}
                     .join(QLatin1Char('|'));
    }
    return lines;
}

// The list a window shows holds every test as the reader's other reads give it (in whatever order its batches come,
// read at once on several connections), however many batches it comes in, each with its team, and marks just what
// it shows: the reader finds nothing changed since.
TEST_P(JournalChangesOn, TheListHoldsEveryTestWithItsTeamAndMarksWhatItShows) {
    const QString path = place->make();
    ASSERT_EQ(writeTests(path, {{.code = "К-1", .surname = "Фамилия"},
                                {.code = "К-2", .surname = "Фамилия"},
                                {.code = "К-3", .surname = "Начатый", .topics = 3, .finish = false}}),
              QString());
    const std::unique_ptr<JournalReader> reader = JournalReader::open(path, journal::SecretPassphrase(Passphrase));
    TeamNames::assign(*reader, {idOf(*reader, QStringLiteral("К-1"))}, QStringLiteral("Склад"));
    // Enough copies of a test for the list to come in several batches.
    RawFile(path).exec(QStringLiteral("WITH RECURSIVE copies(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM copies "
                                      "WHERE n < 5000) INSERT INTO tests (id, station, program_version, date_text, "
                                      "start_text, started_at, sealed_key, code, surname, end_text, finished_at, "
                                      "duration_s, totals, complete) SELECT id || '-' || n, station, program_version, "
                                      "date_text, start_text, started_at, sealed_key, code, surname, end_text, "
                                      "finished_at, duration_s, totals, complete FROM tests, copies WHERE id = ?"),
                       {idOf(*reader, QStringLiteral("К-2"))});

    std::vector<StoredTest> listed;
    QHash<QString, QString> listedTeams;
    int batches = 0;
    const TestMarks marks = reader->listTests(
        [&](std::vector<ListedTest>& batch) {
            ++batches;
            for (ListedTest& test : batch) {
                if (!test.team.isEmpty()) {
                    listedTeams.insert(test.test.id, test.team);
                }
                listed.push_back(std::move(test.test));
            }
        },
        [&](const QHash<QString, QString>& problems) {
            for (StoredTest& test : listed) {
                if (problems.contains(test.id)) {
                    test.failLater(problems.value(test.id));
                }
            }
        });
    EXPECT_GT(batches, 1);
    EXPECT_EQ(listed.size(), 5003u);
    QStringList listedLines = described(listed, listedTeams);
    QStringList readLines = described(reader->tests(), TeamNames::read(*reader));
    listedLines.sort();
    readLines.sort();
    EXPECT_EQ(listedLines, readLines);
    EXPECT_TRUE(marks == reader->marks());
    TestMarks known = marks;
    EXPECT_TRUE(reader->changesSince(known).empty());
}

TEST_P(JournalChangesOn, TheWatcherSaysThatAnotherProgramWroteTheJournal) {
    const QString path = place->make();
    JournalWatcher watcher(path);
    QSignalSpy changed(&watcher, &JournalWatcher::changed);
    ASSERT_EQ(writeTests(path, {{.code = "К-1", .surname = "Фамилия"}}), QString());
    EXPECT_TRUE(changed.wait(15000));
}

INSTANTIATE_FOR_BOTH_ENGINES(JournalChangesOn);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
