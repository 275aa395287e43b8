// SPDX-License-Identifier: GPL-3.0-or-later
// The roles of a journal on a server, made by VELTJournal init or by its printed statements: the stations' role
// writes whole tests through the real station's writer and can neither read the secret parts of the journal's
// keys, the answers or the invitations nor change or delete what is written; the web server's role keeps its
// sessions but reads no person's code or surname and deletes nothing; the conductor's role reads and changes the
// journal through VELTJournal. A journal given its roles before the web server had one gets it later.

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
    struct JournalRoles {
        QString station;
        QString conductor;
        QString web;
    };
    JournalRoles journalRoles() { return {role("_station"), role("_conductor"), role("_web")}; }
    // The journal made by init --create-roles, as the administrator of the server makes it.
    Outcome madeWithRoles() const {
        return veltJournal(initArguments(place->location(), {QStringLiteral("--create-roles")}));
    }

    std::optional<RoleLogins> logins;
};

struct Attempt {
    const char* name;
    const char* statement;
    bool refused = true; // false: taken, and changes nothing
};

// Every row of every table of the journal, as its administrator reads them.
QByteArray everyRow(const QString& location) {
    const RawJournal admin(location);
    QByteArray rows;
    for (const char* table : {"journal_schema", "journal_keys", "tests", "topics", "team_names", "stations", "audit",
                              "removed_steps", "norm_sets", "invitations", "station_sequences"}) {
        rows += admin.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
    }
    return rows;
}

// Each attempt as role, on the journal at location: refused or taken as it says, and the journal as it was.
void expectAttempts(const QString& role, const QString& location, const std::vector<Attempt>& attempts) {
    const RawJournal as(role);
    ASSERT_EQ(as.problem(), QString());
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        const QByteArray before = everyRow(location);
        const QString failure = as.run(QString::fromLatin1(attempt.statement));
        EXPECT_EQ(!failure.isEmpty(), attempt.refused) << failure.toStdString();
        EXPECT_TRUE(everyRow(location) == before);
    }
}

} // namespace

TEST_F(ServerRoles, AStationOfItsRoleWritesWholeTestsAndNeitherReadsTheSecretKeyNorChangesWhatIsWritten) {
    if (!place) {
        return;
    }
    const auto [station, conductor, web] = journalRoles();
    const Outcome created = madeWithRoles();
    ASSERT_EQ(created.exitCode, 0) << created.error.toStdString();
    EXPECT_TRUE(created.error.contains(station)) << created.error.toStdString();
    EXPECT_TRUE(created.error.contains(web)) << created.error.toStdString();
    EXPECT_EQ(rolesThere(), 3);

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
        // What only the web server's sessions need.
        {"the answers read", "SELECT answers FROM topics"},
        {"a test's start read", "SELECT started_at FROM tests"},
        {"an invitation found by its token", "SELECT id, token_key FROM invitations"},
        {"every column of the invitations read", "SELECT * FROM invitations"},
        {"an invitation's session taken", "UPDATE invitations SET session_hash = NULL"},
        {"an invitation withdrawn", "UPDATE invitations SET state = 'withdrawn'"},
        {"a step's number read", "SELECT last_sequence FROM station_sequences"},
        {"a step's number taken", "INSERT INTO station_sequences (station_id, last_sequence) VALUES ('x', 0)"},
        {"the row policy switched off", "ALTER TABLE tests DISABLE ROW LEVEL SECURITY"},
        {"a table dropped", "DROP TABLE topics"},
        {"a table made", "CREATE TABLE notes (text TEXT)"},
        // The session's own, where an opening may make the journal's objects anew to compare them.
        {"a temporary table made", "CREATE TEMPORARY TABLE notes (text TEXT)", false},
    };
    expectAttempts(as(station), place->location(), attempts);
    // What a station's role may touch is what the station writes: no table of the journal is left out.
    EXPECT_EQ(admin
                  .value(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() AND "
                                        "tableowner <> '%1'")
                             .arg(conductor))
                  .toInt(),
              0);
}

// The web server's role keeps the sessions of invitations going on, reads its tests' start and sealed answers,
// and no more: no person's code or surname, no key, nothing of an invitation done or withdrawn, and no deletion.
TEST_F(ServerRoles, TheWebServersRoleKeepsSessionsButReadsNoPersonsValuesAndDeletesNothing) {
    if (!place) {
        return;
    }
    const auto [station, conductor, web] = journalRoles();
    ASSERT_EQ(madeWithRoles().exitCode, 0);
    ASSERT_EQ(writeTests(as(station),
                         {{.code = "К-1", .surname = "Иванова"},
                          {.code = "К-2", .surname = "Петров", .topics = 3, .finish = false}},
                         journal::testing::station(), place->outbox(), Approval::Pending),
              QString());
    const QStringList invite = {QStringLiteral("invite"),
                                QStringLiteral("--code"),
                                QStringLiteral("К-9"),
                                QStringLiteral("--base-url"),
                                QStringLiteral("https://test.example.org"),
                                QStringLiteral("--count"),
                                QStringLiteral("3")};
    ASSERT_EQ(veltJournal(withJournal(as(conductor), invite)).exitCode, 0);
    ASSERT_EQ(veltJournal(withJournal(as(conductor),
                                      {QStringLiteral("invite"), QStringLiteral("--withdraw"), QStringLiteral("1")}))
                  .exitCode,
              0);
    RawFile(place->location()).exec(QStringLiteral("UPDATE invitations SET state = 'done' WHERE id = 2"));

    expectAttempts(
        as(web), place->location(),
        {
            {"a code read", "SELECT code FROM tests"},
            {"a surname read", "SELECT surname FROM tests"},
            {"an observer's subject read", "SELECT subject_code FROM tests"},
            {"the totals read", "SELECT totals FROM tests"},
            {"a test's key read", "SELECT sealed_key FROM tests"},
            {"every column of the tests read", "SELECT * FROM tests"},
            {"an invitation's key for the conductor read", "SELECT sealed_key FROM invitations"},
            {"the encrypted secret key read", "SELECT encrypted_secret_key FROM journal_keys"},
            {"a team read", "SELECT team FROM team_names"},
            {"an audit entry read", "SELECT * FROM audit"},
            {"a code changed", "UPDATE tests SET code = code"},
            {"an answer changed", "UPDATE topics SET answers = answers"},
            {"an invitation's code changed", "UPDATE invitations SET code = code"},
            {"an invitation's token changed", "UPDATE invitations SET token_hash = token_hash"},
            {"an invitation made longer", "UPDATE invitations SET expires_at = expires_at"},
            {"an invitation withdrawn", "UPDATE invitations SET state = 'withdrawn' WHERE id = 3"},
            {"a withdrawn invitation opened again", "UPDATE invitations SET state = 'new' WHERE id = 1", false},
            {"a done invitation begun again",
             "UPDATE invitations SET state = 'in_progress', next_topic = 1 WHERE id = 2", false},
            {"an invitation made", "INSERT INTO invitations (id, token_hash, kind) VALUES (9, 'x', 'self')"},
            {"the tests deleted", "DELETE FROM tests"},
            {"the topics deleted", "DELETE FROM topics"},
            {"the invitations deleted", "DELETE FROM invitations"},
            {"the step numbers deleted", "DELETE FROM station_sequences"},
            {"a station's request removed", "DELETE FROM stations"},
            {"the tests emptied", "TRUNCATE tests CASCADE"},
            {"the invitations emptied", "TRUNCATE invitations"},
            {"a station approved", "UPDATE stations SET decision = 'approved'"},
            {"the invitations' row policy switched off", "ALTER TABLE invitations DISABLE ROW LEVEL SECURITY"},
            {"a test completed without its seven topics", "UPDATE tests SET complete = 1 WHERE complete = 0"},
            // What its sessions need.
            {"an invitation found by its token", "SELECT id, state, token_key, expires_at FROM invitations", false},
            {"a test's start read", "SELECT started_at FROM tests", false},
            {"the sealed answers read", "SELECT topic, answers FROM topics", false},
            {"a step's number read", "SELECT last_sequence FROM station_sequences", false},
        });
}

// A journal given its roles before the web server had one of its own still opens; init --roles-only prints the
// statements that give it the web server's role, and with --create-roles gives it, as the journal's only change.
TEST_F(ServerRoles, AJournalGivenItsRolesBeforeTheWebServersGetsItByRolesOnly) {
    if (!place) {
        return;
    }
    const auto [station, conductor, web] = journalRoles();
    ASSERT_EQ(madeWithRoles().exitCode, 0);
    RawFile admin(place->location());
    // As the roles were: the web server's policies and role gone, the tests' policies for the stations alone.
    admin.exec(QStringLiteral("DROP OWNED BY %1").arg(web));
    admin.exec(QStringLiteral("ALTER TABLE invitations DISABLE ROW LEVEL SECURITY"));
    admin.exec(QStringLiteral("DROP ROLE %1").arg(web));
    ASSERT_EQ(rolesThere(), 2);
    const Outcome listed = veltJournal(withJournal(as(conductor), {QStringLiteral("list")}));
    EXPECT_EQ(listed.exitCode, 0) << listed.error.toStdString();

    const QStringList rolesOnly = {QStringLiteral("--roles-only")};
    const Outcome printed = veltJournal(initArguments(place->location(), rolesOnly));
    EXPECT_EQ(printed.exitCode, 0) << printed.error.toStdString();
    EXPECT_TRUE(printed.out.contains("CREATE ROLE \"" + web.toUtf8() + "\" LOGIN")) << printed.out.toStdString();
    EXPECT_EQ(rolesThere(), 2);

    const QByteArray before = everyRow(place->location());
    const Outcome given =
        veltJournal(initArguments(place->location(), rolesOnly + QStringList{QStringLiteral("--create-roles")}));
    EXPECT_EQ(given.exitCode, 0) << given.error.toStdString();
    EXPECT_TRUE(given.error.contains(web)) << given.error.toStdString();
    EXPECT_EQ(rolesThere(), 3);
    EXPECT_TRUE(everyRow(place->location()) == before);
    EXPECT_EQ(RawJournal(as(web)).run(QStringLiteral("SELECT token_key FROM invitations")), QString());
    EXPECT_FALSE(RawJournal(as(station)).run(QStringLiteral("SELECT token_key FROM invitations")).isEmpty());
    EXPECT_EQ(veltJournal(withJournal(as(conductor), {QStringLiteral("list")})).exitCode, 0);
}

TEST_F(ServerRoles, TheConductorsRoleListsAndDeletesTests) {
    if (!place) {
        return;
    }
    const QString station = role("_station");
    const QString conductor = role("_conductor");
    ASSERT_EQ(madeWithRoles().exitCode, 0);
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
    const QString web = role("_pages");
    const QByteArray untouched = [&] {
        const Outcome printed = veltJournal(initArguments(
            place->location(), {QStringLiteral("--station-role"), station, QStringLiteral("--conductor-role"),
                                conductor, QStringLiteral("--web-role"), web}));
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
    EXPECT_EQ(rolesThere(), 3);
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
    role("_web");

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
        {initArguments(file, {QStringLiteral("--roles-only")}), "только у журнала на сервере"},
        {initArguments(server + QStringLiteral("belbin"), {QStringLiteral("--web-role"), QStringLiteral("Pages")}),
         "имя роли «Pages» не годится"},
        {initArguments(server + QStringLiteral("belbin"),
                       {QStringLiteral("--web-role"), QStringLiteral("belbin_station")}),
         "разные роли"},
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
