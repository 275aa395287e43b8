// SPDX-License-Identifier: GPL-3.0-or-later
// Team names on a real journal, in a file and on the server: given, changed and taken away in one transaction, read
// back after the journal is opened again, gone with their test, and nowhere readable in what the journal stores.

#include "journal/TeamNames.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalReader.h"
#include "tests/support/JournalFiles.h"

#include <gtest/gtest.h>

using namespace journal;
using namespace journal::testing;

namespace {

// Three whole tests in a journal file and on the server.
class TeamJournal : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        path = place->make();
        for (const char* code : {"К-1", "К-2", "К-3"}) {
            ASSERT_EQ(writeTests(path, {{.code = code, .surname = "Фамилия"}}), QString());
        }
        for (const StoredTest& test : JournalReader::open(path, journal::SecretPassphrase(Passphrase))->tests()) {
            ids << test.id;
        }
        ASSERT_EQ(ids.size(), 3);
    }

    QHash<QString, QString> teamsAfterReopening() const {
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, journal::SecretPassphrase(Passphrase));
        return TeamNames::read(*reader);
    }

    QString path;
    QStringList ids;
};

TEST_P(TeamJournal, NamesAreKeptChangedAndTakenAwayPerTest) {
    {
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, journal::SecretPassphrase(Passphrase));
        EXPECT_TRUE(TeamNames::read(*reader).isEmpty());
        EXPECT_EQ(TeamNames::assign(*reader, {ids[0], ids[1], QStringLiteral("no-such-test")},
                                    QStringLiteral("  Отдел   продаж ")),
                  2);
        EXPECT_EQ(TeamNames::assign(*reader, {ids[2]}, QStringLiteral("Склад")), 1);
    }
    QHash<QString, QString> teams = teamsAfterReopening();
    EXPECT_EQ(teams.size(), 3);
    EXPECT_EQ(teams.value(ids[0]), QStringLiteral("Отдел продаж"));
    EXPECT_EQ(teams.value(ids[1]), QStringLiteral("Отдел продаж"));
    EXPECT_EQ(teams.value(ids[2]), QStringLiteral("Склад"));

    {
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, journal::SecretPassphrase(Passphrase));
        TeamNames::assign(*reader, {ids[1]}, QStringLiteral("Склад"));
        TeamNames::assign(*reader, {ids[0]}, QStringLiteral("   "));
    }
    teams = teamsAfterReopening();
    EXPECT_EQ(teams.size(), 2);
    EXPECT_FALSE(teams.contains(ids[0]));
    EXPECT_EQ(teams.value(ids[1]), QStringLiteral("Склад"));

    // A deleted test takes its team name with it.
    EXPECT_EQ(deleteTests(path, {ids[1]}, conductorSigner(path)), 1);
    teams = teamsAfterReopening();
    EXPECT_EQ(teams.keys(), QStringList{ids[2]});
    EXPECT_EQ(RawFile(path).value(QStringLiteral("SELECT count(*) FROM team_names")).toInt(), 1);
}

// A damaged name is left out rather than ending the read: the other tests keep theirs.
TEST_P(TeamJournal, ANameIsSealedAndADamagedOneHidesNoOther) {
    const QString team = QStringLiteral("Приметная-Команда-Оценщиков");
    {
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, journal::SecretPassphrase(Passphrase));
        TeamNames::assign(*reader, ids, team);
    }
    const QByteArray bytes = place->stored();
    EXPECT_FALSE(bytes.contains(team.toUtf8()));

    {
        RawFile raw(path);
        raw.exec(QStringLiteral("UPDATE team_names SET team = ? WHERE test_id = ?"), {QByteArray(40, 'x'), ids[0]});
    }
    const std::unique_ptr<JournalReader> reader = JournalReader::open(path, journal::SecretPassphrase(Passphrase));
    const QHash<QString, QString> teams = TeamNames::read(*reader);
    EXPECT_FALSE(teams.contains(ids[0]));
    EXPECT_EQ(teams.size(), ids.size() - 1);
    for (qsizetype i = 1; i < ids.size(); ++i) {
        EXPECT_EQ(teams.value(ids[i]), team) << i;
    }
    std::vector<ListedTest> listed;
    // The teams' test has no sequence numbers that fail a test.
    reader->listTests(
        [&](std::vector<ListedTest>& batch) { std::move(batch.begin(), batch.end(), std::back_inserter(listed)); },
        [](const QHash<QString, QString>& problems) { FAIL() << problems.size() << " tests failed by their numbers"; });
    for (const ListedTest& test : listed) {
        EXPECT_EQ(test.team, test.test.id == ids[0] ? QString() : team) << test.test.id.toStdString();
    }
}

INSTANTIATE_FOR_BOTH_ENGINES(TeamJournal);

} // namespace
