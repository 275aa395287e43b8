// SPDX-License-Identifier: GPL-3.0-or-later
// Team names on a real journal: given, changed and taken away in one transaction, read back after the
// journal is opened again, gone with their test, and nowhere readable in the file.

#include "journal/TeamNames.h"
#include "journal/JournalError.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalReader.h"
#include "tests/journal/JournalFiles.h"

#include <gtest/gtest.h>

using namespace journal;
using namespace journal::testing;

namespace {

class TeamJournal : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.make();
        for (const char* code : {"К-1", "К-2", "К-3"}) {
            ASSERT_EQ(writeTest(path, begun(code, "Фамилия"), 7, true), QString());
        }
        for (const StoredTest& test : JournalReader::open(path, Passphrase)->tests()) {
            ids << test.id;
        }
        ASSERT_EQ(ids.size(), 3);
    }

    QHash<QString, QString> teamsAfterReopening() const {
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, Passphrase);
        return TeamNames::read(*reader);
    }

    JournalFolder folder;
    QString path;
    QStringList ids;
};

TEST_F(TeamJournal, NamesAreKeptChangedAndTakenAwayPerTest) {
    {
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, Passphrase);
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
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, Passphrase);
        TeamNames::assign(*reader, {ids[1]}, QStringLiteral("Склад"));
        TeamNames::assign(*reader, {ids[0]}, QStringLiteral("   "));
    }
    teams = teamsAfterReopening();
    EXPECT_EQ(teams.size(), 2);
    EXPECT_FALSE(teams.contains(ids[0]));
    EXPECT_EQ(teams.value(ids[1]), QStringLiteral("Склад"));

    // A deleted test takes its team name with it.
    EXPECT_EQ(deleteTests(path, {ids[1]}), 1);
    teams = teamsAfterReopening();
    EXPECT_EQ(teams.keys(), QStringList{ids[2]});
    EXPECT_EQ(RawFile(path).value(QStringLiteral("SELECT count(*) FROM team_names")).toInt(), 1);
}

TEST_F(TeamJournal, ANameIsSealedAndADamagedOneIsReported) {
    const QString team = QStringLiteral("Приметная-Команда-Оценщиков");
    {
        const std::unique_ptr<JournalReader> reader = JournalReader::open(path, Passphrase);
        TeamNames::assign(*reader, ids, team);
    }
    const QByteArray bytes = fileBytes(path);
    EXPECT_FALSE(bytes.contains(team.toUtf8()));

    {
        RawFile raw(path);
        raw.exec(QStringLiteral("UPDATE team_names SET team = ? WHERE test_id = ?"), {QByteArray(40, 'x'), ids[0]});
    }
    const std::unique_ptr<JournalReader> reader = JournalReader::open(path, Passphrase);
    EXPECT_THROW(TeamNames::read(*reader), JournalError);
    EXPECT_THROW(reader->listTests([](std::vector<ListedTest>&) {}), JournalError);
}

} // namespace
