// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/ServerRoles.h"

#include "journal/JournalDatabase.h"
#include "journal/JournalKeys.h"
#include "journal/SealedStep.h"

#include <QRegularExpression>

#include <array>
#include <tuple>
#include <utility>
#include <vector>

namespace journal {

namespace {

// PostgreSQL keeps the first 63 bytes of a name.
constexpr qsizetype LongestRoleName = 63;

QString identifier(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// What a station's statements (StepDelivery.cpp) need: a test's row and its topics as a step writes them, the
// keys their additions are checked by (ON CONFLICT, whether the test is there, how many topics it has), the
// signatures a step sent again is told by from rows somebody else put there, and the end of a test, which completes
// it, found by its id. readBack names what else is read of a test: the web server reads its test's start to time
// a test it ends.
QString testsRights(const QString& readBack = {}) {
    QStringList finishing = storedColumnNames<FinishedRow>();
    finishing.removeAll(QStringLiteral("id"));
    finishing << QStringLiteral("complete");
    return QStringLiteral("SELECT (id, complete, begin_signature, finish_signature%1), INSERT (%2), UPDATE (%3)")
        .arg(readBack, storedColumnNames<BegunRow>().join(QStringLiteral(", ")), finishing.join(QStringLiteral(", ")));
}

// The web server reads its test's answers back, sealed, to score a test it ends and to tell a topic sent again
// from one changed; a station never does.
QString topicsRights(const QString& readBack = {}) {
    return QStringLiteral("SELECT (test_id, topic, signature%1), INSERT (%2)")
        .arg(readBack, storedColumnNames<TopicRow>().join(QStringLiteral(", ")));
}

// What a station and the web server each may do in a table, as GRANT writes it; nothing when empty.
struct TableRights {
    const char* table;
    QString station;
    QString web;
};

// Every table of the journal (JournalDatabase.cpp's migrations), each given to the conductor's role.
std::array<TableRights, 11> tablesRights() {
    // A station checks the journal's version when it connects; the conductor's program, whose role owns the
    // tables, upgrades an older journal.
    const QString version = QStringLiteral("SELECT (version)");
    const QString publicKey = QStringLiteral("SELECT (id, public_key)");
    // A station asks to be approved with its own row; the decisions are the conductor's.
    const QString approvalRequest = QStringLiteral("SELECT (id), INSERT (id, name, public_key, requested_at)");
    return {{
        {"journal_schema", version, version},
        {"journal_keys", publicKey, publicKey},
        {"tests", testsRights(), testsRights(QStringLiteral(", started_at"))},
        {"topics", topicsRights(), topicsRights(QStringLiteral(", answers"))},
        // Teams are given by the conductor.
        {"team_names", {}, {}},
        {"stations", approvalRequest, approvalRequest},
        {"audit", {}, {}},
        {"removed_steps", {}, {}},
        // Norms are the conductor's alone.
        {"norm_sets", {}, {}},
        // The web server finds an invitation by its token's hash and keeps its session's progress there; the
        // invitations themselves, their sealed key among them, are the conductor's.
        {"invitations",
         {},
         QStringLiteral(
             "SELECT (id, token_hash, kind, token_key, code, subject_code, expires_at, state, next_topic, "
             "test_id, session_hash, csrf_hash, session_key, test_key, last_step_hash, active_at), UPDATE (state, "
             "next_topic, test_id, session_hash, csrf_hash, session_key, test_key, last_step_hash, "
             "active_at)")},
        // The web server's processes that share one station's key take their steps' numbers here.
        {"station_sequences", {}, QStringLiteral("SELECT, INSERT, UPDATE")},
    }};
}

QString roleMadeWhereMissing(const QString& role) {
    return QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = '%1') THEN "
                          "CREATE ROLE %2 LOGIN; END IF; END$$")
        .arg(role, identifier(role));
}

// Only an administrator of the server makes roles and gives tables to another owner: anybody else is told to
// be one or to pass the statements on, and outcome (what is then left undone) says what became of the journal.
void giveRights(JournalConnection& journal, const QStringList& statements, const QString& outcome) {
    try {
        for (const QString& statement : statements) {
            journal.run(statement);
        }
    } catch (const JournalError& error) {
        if (error.kind() != JournalError::Kind::CannotOpen) {
            throw;
        }
        throw JournalError(JournalError::Kind::CannotOpen,
                           QStringLiteral("%1: сервер не дал создать роли и их права (%2); запустите init с "
                                          "--create-roles от имени администратора сервера или без --create-roles и "
                                          "передайте напечатанные команды SQL администратору")
                               .arg(outcome, error.reason()));
    }
}

// The statements for the database and schema the connection's journal is in.
QStringList statementsWhereItIs(JournalConnection& journal, const ServerRoles& roles) {
    JournalRows place = journal.select(QStringLiteral("SELECT current_database(), current_schema()"));
    if (!place.next()) {
        throw JournalError(JournalError::Kind::CannotOpen,
                           QStringLiteral("сервер журнала не сказал, в какой базе данных и схеме журнал"));
    }
    return roleStatements(roles, place.value(0).toString(), place.value(1).toString());
}

// Row security on table with the policies named, each made anew so that the statements run again leave the same.
QStringList policiesOn(const QString& table, const std::vector<std::pair<const char*, QString>>& policies) {
    QStringList statements{QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table)};
    for (const auto& [name, policy] : policies) {
        statements << QStringLiteral("DROP POLICY IF EXISTS %1 ON %2").arg(QLatin1String(name), table)
                   << QStringLiteral("CREATE POLICY %1 ON %2 %3").arg(QLatin1String(name), table, policy);
    }
    return statements;
}

} // namespace

QStringList stationPolicies(const QString& writers, const QString& tests, const QString& topics) {
    return policiesOn(
        tests,
        {{
            {"station_reads", QStringLiteral("FOR SELECT TO %1 USING (true)").arg(writers)},
            {"station_begins", QStringLiteral("FOR INSERT TO %1 WITH CHECK (complete = 0)").arg(writers)},
            {"station_finishes", QStringLiteral("FOR UPDATE TO %1 USING (complete = 0) WITH CHECK (complete = 0 OR "
                                                "(SELECT count(*) FROM %2 WHERE %2.test_id = tests.id) = 7)")
                                     .arg(writers, topics)},
        }});
}

QStringList invitationPolicies(const QString& web, const QString& invitations) {
    return policiesOn(invitations,
                      {{
                          {"web_reads_invitations", QStringLiteral("FOR SELECT TO %1 USING (true)").arg(web)},
                          {"web_keeps_sessions",
                           QStringLiteral("FOR UPDATE TO %1 USING (state IN ('new', 'in_progress')) WITH CHECK (state "
                                          "IN ('new', 'in_progress', 'done'))")
                               .arg(web)},
                      }});
}

std::vector<QStringList> roleObjectsByAge() {
    const QString anyRole = QStringLiteral("PUBLIC");
    const QStringList stations = stationPolicies(anyRole, QStringLiteral("tests"), QStringLiteral("topics"));
    return {stations + invitationPolicies(anyRole, QStringLiteral("invitations")), stations};
}

ServerRoles rolesNamedAfter(const QString& database) {
    const QString stem = database.toLower();
    return {stem + QStringLiteral("_station"), stem + QStringLiteral("_conductor"), stem + QStringLiteral("_web")};
}

QString roleNameProblem(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (name.size() > LongestRoleName || !plain.match(name).hasMatch()) {
        return QStringLiteral("имя роли «%1» не годится: нужны строчные латинские буквы, цифры и _, первой — буква "
                              "или _, не длиннее %2 знаков")
            .arg(name)
            .arg(LongestRoleName);
    }
    return {};
}

QStringList roleStatements(const ServerRoles& roles, const QString& database, const QString& schema) {
    const QString station = identifier(roles.station);
    const QString conductor = identifier(roles.conductor);
    const QString web = identifier(roles.web);
    const QString inSchema = identifier(schema) + QLatin1Char('.');
    QStringList statements{
        roleMadeWhereMissing(roles.station),
        roleMadeWhereMissing(roles.conductor),
        roleMadeWhereMissing(roles.web),
        QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(identifier(database)),
        // A session's temporary tables are its own: a journal's opening may make its objects anew there to
        // compare them with the journal's.
        QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2, %3, %4")
            .arg(identifier(database), station, conductor, web),
        QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(identifier(schema)),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2, %3").arg(identifier(schema), station, web),
        // Upgrades of the journal add tables and indexes.
        QStringLiteral("GRANT USAGE, CREATE ON SCHEMA %1 TO %2").arg(identifier(schema), conductor),
    };
    for (const auto& [name, stationRights, webRights] : tablesRights()) {
        const QString table = inSchema + QLatin1String(name);
        statements << QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(table, conductor)
                   << QStringLiteral("REVOKE ALL ON TABLE %1 FROM PUBLIC, %2, %3").arg(table, station, web);
        for (const auto& [rights, role] : {std::pair{stationRights, station}, std::pair{webRights, web}}) {
            if (!rights.isEmpty()) {
                statements << QStringLiteral("GRANT %1 ON TABLE %2 TO %3").arg(rights, table, role);
            }
        }
    }
    // The web server writes its tests as a station does, bound as a station is.
    return statements +
           stationPolicies(station + QStringLiteral(", ") + web, inSchema + QStringLiteral("tests"),
                           inSchema + QStringLiteral("topics")) +
           invitationPolicies(web, inSchema + QStringLiteral("invitations"));
}

QStringList createServerJournal(const JournalLocation& location, const SecretPassphrase& passphrase,
                                const ServerRoles& roles, RoleSetup setup, PwhashLimits limits) {
    QStringList statements;
    createJournal(location, passphrase, limits, [&](JournalConnection& journal) {
        statements = statementsWhereItIs(journal, roles);
        if (setup == RoleSetup::Create) {
            giveRights(journal, statements, QStringLiteral("журнал не создан"));
        }
    });
    return statements;
}

QStringList serverJournalRoles(const JournalLocation& location, const ServerRoles& roles, RoleSetup setup) {
    const std::unique_ptr<JournalConnection> journal = JournalConnection::openExisting(location);
    if (journal->version() != SchemaVersion) {
        throw JournalError(JournalError::Kind::OlderVersion,
                           QStringLiteral("журнал старой версии, а права ролей даются на таблицы нынешней: "
                                          "проводящий сначала открывает его в VELTJournal с паролем журнала, и "
                                          "программа его обновит; затем повторите команду"));
    }
    const QStringList statements = statementsWhereItIs(*journal, roles);
    if (setup == RoleSetup::Create) {
        journal->inTransaction([&] { giveRights(*journal, statements, QStringLiteral("права ролей не изменены")); });
    }
    return statements;
}

} // namespace journal
