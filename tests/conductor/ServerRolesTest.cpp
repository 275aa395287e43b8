// SPDX-License-Identifier: GPL-3.0-or-later
// The roles of a journal on a server, made by VELTJournal init or by its printed statements: the stations' role
// writes whole tests through the real station's writer and can neither read the secret parts of the journal's
// keys nor change or delete what is written; the conductor's role reads and changes the journal through
// VELTJournal.

#include "tests/conductor/CommandRuns.h"
#include "tests/support/RoleLogins.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace journal;
using namespace journal::testing;

namespace {

QStringList initArguments(const QString& location, const QStringList& more = {}) {
    return QStringList{QStringLiteral("init"), QStringLiteral("--journal"), location,
                       QStringLiteral("--passphrase-stdin")} +
           more;
}

class ServerRoles : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (place) {
            logins.emplace(place->location());
        }
    }
    void TearDown() override {
        place.reset();
        logins.reset();
    }
    QString as(const QString& role) const { return logins->as(role); }
    QString role(const char* suffix) { return logins->role(suffix); }
    int rolesThere() const { return logins->there(); }

    std::optional<RoleLogins> logins;
};

struct Attempt {
    const char* name;
    const char* statement;
    bool refused = true; // false: taken, and changes nothing
};

} // namespace

TEST_F(ServerRoles, AStationOfItsRoleWritesWholeTestsAndNeitherReadsTheSecretKeyNorChangesWhatIsWritten) {
    if (!place) {
        return;
    }
    const QString station = role("_station");
    const QString conductor = role("_conductor");
    const Outcome created = veltJournal(initArguments(place->location(), {QStringLiteral("--create-roles")}));
    ASSERT_EQ(created.exitCode, 0) << created.error.toStdString();
    EXPECT_TRUE(created.error.contains(station)) << created.error.toStdString();
    EXPECT_EQ(rolesThere(), 2);

    // The real station's writer, as the stations' role: a whole test, and one left after three topics.
    ASSERT_EQ(writeTests(as(station),
                         {{.code = "К-1", .surname = "Иванова"},
                          {.code = "К-2", .surname = "Петров", .topics = 3, .finish = false}},
                         journal::testing::station(), place->outbox(), Approval::Pending),
              QString());
    RawFile admin(place->location());
    // The station asked to be approved, and nothing more.
    EXPECT_EQ(admin
                  .value(QStringLiteral("SELECT count(*) FROM stations WHERE decision IS NULL AND "
                                        "decision_signature IS NULL AND name = 'station-7'"))
                  .toInt(),
              1);
    EXPECT_EQ(admin.value(QStringLiteral("SELECT count(*) FROM tests WHERE complete = 1")).toInt(), 1);
    EXPECT_EQ(admin.value(QStringLiteral("SELECT count(*) FROM topics")).toInt(), 10);

    const std::vector<Attempt> attempts = {
        {"the encrypted secret key read", "SELECT encrypted_secret_key FROM journal_keys"},
        {"the salt and the nonce read", "SELECT salt, nonce FROM journal_keys"},
        {"every column of the keys read", "SELECT * FROM journal_keys"},
        {"the public key replaced", "UPDATE journal_keys SET public_key = public_key"},
        {"a code changed", "UPDATE tests SET code = code"},
        {"an answer changed", "UPDATE topics SET answers = answers"},
        {"a complete test's end written again", "UPDATE tests SET totals = NULL WHERE complete = 1", false},
        {"a test completed without its seven topics", "UPDATE tests SET complete = 1 WHERE complete = 0"},
        {"a test added complete", "INSERT INTO tests (id, complete) VALUES ('x', 1)"},
        {"the tests deleted", "DELETE FROM tests"},
        {"the topics deleted", "DELETE FROM topics"},
        {"the tests emptied", "TRUNCATE tests CASCADE"},
        {"a team read", "SELECT team FROM team_names"},
        {"a team given", "INSERT INTO team_names (test_id, team) VALUES ('x', 'x')"},
        {"the norm sets read", "SELECT name, group_size FROM norm_sets"},
        {"a norm set made the default", "UPDATE norm_sets SET is_default = 1"},
        {"a norm set added", "INSERT INTO norm_sets (name) VALUES ('x')"},
        {"a station approved", "UPDATE stations SET decision = 'approved'"},
        {"a station added approved",
         "INSERT INTO stations (id, name, requested_at, decision) VALUES ('x', 'x', 'x', 'approved')"},
        {"a station's decision signed", "INSERT INTO stations (id, name, requested_at, decision_signature) VALUES "
                                        "('x', 'x', 'x', 'x')"},
        {"a station's request removed", "DELETE FROM stations"},
        {"the stations' keys read", "SELECT public_key FROM stations"},
        {"a deletion made up", "INSERT INTO removed_steps (station_id, first_sequence, last_sequence) VALUES "
                               "('x', 1, 9)"},
        {"an audit entry read", "SELECT * FROM audit"},
        {"the row policy switched off", "ALTER TABLE tests DISABLE ROW LEVEL SECURITY"},
        {"a table dropped", "DROP TABLE topics"},
        {"a table made", "CREATE TABLE notes (text TEXT)"},
        // The session's own, where an opening may make the journal's objects anew to compare them.
        {"a temporary table made", "CREATE TEMPORARY TABLE notes (text TEXT)", false},
    };
    const RawJournal asStation(as(station));
    ASSERT_EQ(asStation.problem(), QString());
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        const QByteArray before = place->digest();
        const QString failure = asStation.run(QString::fromLatin1(attempt.statement));
        EXPECT_EQ(!failure.isEmpty(), attempt.refused) << failure.toStdString();
        EXPECT_TRUE(place->digest() == before);
    }
    // What a station's role may touch is what the station writes: no table of the journal is left out.
    EXPECT_EQ(admin
                  .value(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() AND "
                                        "tableowner <> '%1'")
                             .arg(conductor))
                  .toInt(),
              0);
}

TEST_F(ServerRoles, TheConductorsRoleListsAndDeletesTests) {
    if (!place) {
        return;
    }
    const QString station = role("_station");
    const QString conductor = role("_conductor");
    ASSERT_EQ(veltJournal(initArguments(place->location(), {QStringLiteral("--create-roles")})).exitCode, 0);
    ASSERT_EQ(writeTests(as(station), {{.code = "К-1", .surname = "Иванова"}, {.code = "К-2", .surname = "Петров"}},
                         journal::testing::station(), place->outbox(), Approval::Pending),
              QString());
    approveStations(as(conductor));

    const Outcome listed = veltJournal(withJournal(as(conductor), {QStringLiteral("list")}));
    ASSERT_EQ(listed.exitCode, 0) << listed.error.toStdString();
    EXPECT_TRUE(QString::fromUtf8(listed.out).contains(QStringLiteral("Иванова")));

    const QString id = RawFile(place->location()).value(QStringLiteral("SELECT min(id) FROM tests")).toString();
    const Outcome deleted = veltJournal(
        withJournal(as(conductor), {QStringLiteral("delete"), QStringLiteral("--id"), id, QStringLiteral("--yes")}));
    EXPECT_EQ(deleted.exitCode, 0) << deleted.error.toStdString();
    EXPECT_EQ(RawFile(place->location()).value(QStringLiteral("SELECT count(*) FROM tests")).toInt(), 1);
}

TEST_F(ServerRoles, InitPrintsTheStatementsForTheAdministratorAndMakesNoRole) {
    if (!place) {
        return;
    }
    const QString station = role("_kiosk");
    const QString conductor = role("_lead");
    const QByteArray untouched = [&] {
        const Outcome printed =
            veltJournal(initArguments(place->location(), {QStringLiteral("--station-role"), station,
                                                          QStringLiteral("--conductor-role"), conductor}));
        EXPECT_EQ(printed.exitCode, 0) << printed.error.toStdString();
        return printed.out;
    }();
    EXPECT_TRUE(untouched.contains("GRANT")) << untouched.toStdString();
    EXPECT_EQ(rolesThere(), 0);
    RawFile admin(place->location());
    EXPECT_EQ(admin.value(QStringLiteral("SELECT count(*) FROM pg_policy")).toInt(), 0);
    EXPECT_EQ(admin
                  .value(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() AND "
                                        "tableowner <> current_user"))
                  .toInt(),
              0);

    // The administrator runs them as they are, and again: the same rights.
    admin.exec(QString::fromUtf8(untouched));
    admin.exec(QString::fromUtf8(untouched));
    EXPECT_EQ(rolesThere(), 2);
    EXPECT_EQ(writeTests(as(station), {{.code = "К-1", .surname = "Иванова"}}, journal::testing::station(),
                         place->outbox(), Approval::Pending),
              QString());
    EXPECT_FALSE(RawJournal(as(station)).run(QStringLiteral("SELECT salt FROM journal_keys")).isEmpty());
    approveStations(as(conductor));
    EXPECT_EQ(veltJournal(withJournal(as(conductor), {QStringLiteral("list")})).exitCode, 0);
}

// The database's owner, who may make tables but not roles, makes no journal with --create-roles and is told who
// can; without it the journal is made and the statements printed.
TEST_F(ServerRoles, CreatingRolesWithoutTheRightToMakesNoJournalAndSaysWhoCan) {
    if (!place) {
        return;
    }
    const QString owner = role("_owner");
    RawFile admin(place->location());
    admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(owner));
    admin.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(logins->database(), owner));
    role("_station");
    role("_conductor");

    const Outcome refused = veltJournal(initArguments(as(owner), {QStringLiteral("--create-roles")}));
    EXPECT_EQ(refused.exitCode, 1) << refused.error.toStdString();
    EXPECT_TRUE(refused.error.contains(QStringLiteral("от имени администратора сервера")))
        << refused.error.toStdString();
    EXPECT_EQ(admin.value(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")).toInt(),
              0);
    EXPECT_EQ(rolesThere(), 1);

    const Outcome printed = veltJournal(initArguments(as(owner)));
    EXPECT_EQ(printed.exitCode, 0) << printed.error.toStdString();
    EXPECT_TRUE(printed.out.contains("GRANT"));
}

// Roles are a server's: a file has none, and a role's name must be one SQL and ~/.pgpass take as it is.
TEST(ServerRoleOptions, AreRefusedForAFileAndForANameNoRoleCanHave) {
    const JournalFolder folder;
    const QString file = folder.path();
    const QString server = QStringLiteral("postgresql://127.0.0.1:1/");
    const std::vector<std::pair<QStringList, QString>> cases = {
        {initArguments(file, {QStringLiteral("--create-roles")}), "только у журнала на сервере"},
        {initArguments(file, {QStringLiteral("--station-role"), QStringLiteral("kiosk")}),
         "только у журнала на сервере"},
        {initArguments(server + QStringLiteral("belbin"), {QStringLiteral("--station-role"), QStringLiteral("Kiosk")}),
         "имя роли «Kiosk» не годится"},
        {initArguments(server + QStringLiteral("belbin"), {QStringLiteral("--conductor-role"), QStringLiteral("a:b")}),
         "имя роли «a:b» не годится"},
        {initArguments(server + QStringLiteral("school-1")), "имя роли «school-1_station» не годится"},
        {initArguments(server + QStringLiteral("belbin"),
                       {QStringLiteral("--station-role"), QStringLiteral("belbin_conductor")}),
         "разные роли"},
    };
    for (const auto& [arguments, told] : cases) {
        const Outcome run = veltJournal(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.error.contains(told)) << arguments.join(' ').toStdString() << ": " << run.error.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
