// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/ServerRoles.h"

#include "journal/JournalDatabase.h"
#include "journal/JournalKeys.h"
#include "journal/SealedStep.h"

#include <QRegularExpression>

#include <array>
#include <tuple>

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
// it, found by its id. The web server reads back its test's start and its answers, sealed, to score a test it ends
// and to tell a topic sent again from one changed.
QString testsRights() {
    QStringList finishing = storedColumnNames<FinishedRow>();
    finishing.removeAll(QStringLiteral("id"));
    finishing << QStringLiteral("complete");
    return QStringLiteral(
               "SELECT (id, complete, begin_signature, finish_signature, started_at), INSERT (%1), UPDATE (%2)")
        .arg(storedColumnNames<BegunRow>().join(QStringLiteral(", ")), finishing.join(QStringLiteral(", ")));
}

QString topicsRights() {
    return QStringLiteral("SELECT (test_id, topic, signature, answers), INSERT (%1)")
        .arg(storedColumnNames<TopicRow>().join(QStringLiteral(", ")));
}

struct TableRights {
    const char* table;
    QString station; // what a station may do there, as GRANT writes it; nothing when empty
};

// Every table of the journal (JournalDatabase.cpp's migrations), each given to the conductor's role.
std::array<TableRights, 11> tablesRights() {
    return {{
        // A station checks the journal's version when it connects; the conductor's program, whose role owns the
        // tables, upgrades an older journal.
        {"journal_schema", QStringLiteral("SELECT (version)")},
        {"journal_keys", QStringLiteral("SELECT (id, public_key)")},
        {"tests", testsRights()},
        {"topics", topicsRights()},
        // Teams are given by the conductor.
        {"team_names", QString()},
        // A station asks to be approved with its own row; the decisions are the conductor's.
        {"stations", QStringLiteral("SELECT (id), INSERT (id, name, public_key, requested_at)")},
        {"audit", QString()},
        {"removed_steps", QString()},
        // Norms are the conductor's alone.
        {"norm_sets", QString()},
        // The web server, a station, finds an invitation by its token's hash and keeps its session's progress; the
        // invitations themselves are the conductor's.
        {"invitations",
         QStringLiteral(
             "SELECT (id, token_hash, kind, token_key, code, subject_code, expires_at, state, next_topic, "
             "test_id, session_hash, csrf_hash, session_key, test_key, last_step_hash, active_at), UPDATE (state, "
             "next_topic, test_id, session_hash, csrf_hash, session_key, test_key, last_step_hash, "
             "active_at)")},
        {"station_sequences", QStringLiteral("SELECT, INSERT, UPDATE")},
    }};
}

QString roleMadeWhereMissing(const QString& role) {
    return QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = '%1') THEN "
                          "CREATE ROLE %2 LOGIN; END IF; END$$")
        .arg(role, identifier(role));
}

// Only an administrator of the server makes roles and gives tables to another owner: anybody else is told to
// be one or to pass the statements on, and the journal is not made.
void giveRights(JournalConnection& journal, const QStringList& statements) {
    try {
        for (const QString& statement : statements) {
            journal.run(statement);
        }
    } catch (const JournalError& error) {
        if (error.kind() != JournalError::Kind::CannotOpen) {
            throw;
        }
        throw JournalError(JournalError::Kind::CannotOpen,
                           QStringLiteral("журнал не создан: сервер не дал создать роли и их права (%1); запустите "
                                          "init с --create-roles от имени администратора сервера или без "
                                          "--create-roles и передайте напечатанные команды SQL администратору")
                               .arg(error.reason()));
    }
}

} // namespace

QStringList stationPolicies(const QString& station, const QString& tests, const QString& topics) {
    const std::array<std::pair<const char*, QString>, 3> policies = {{
        {"station_reads", QStringLiteral("FOR SELECT TO %1 USING (true)").arg(station)},
        {"station_begins", QStringLiteral("FOR INSERT TO %1 WITH CHECK (complete = 0)").arg(station)},
        {"station_finishes",
         QStringLiteral("FOR UPDATE TO %1 USING (complete = 0) WITH CHECK (complete = 0 OR (SELECT count(*) FROM %2 "
                        "WHERE %2.test_id = tests.id) = 7)")
             .arg(station, topics)},
    }};
    QStringList statements{QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(tests)};
    for (const auto& [name, policy] : policies) {
        statements << QStringLiteral("DROP POLICY IF EXISTS %1 ON %2").arg(QLatin1String(name), tests)
                   << QStringLiteral("CREATE POLICY %1 ON %2 %3").arg(QLatin1String(name), tests, policy);
    }
    return statements;
}

ServerRoles rolesNamedAfter(const QString& database) {
    const QString stem = database.toLower();
    return {stem + QStringLiteral("_station"), stem + QStringLiteral("_conductor")};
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
    const QString inSchema = identifier(schema) + QLatin1Char('.');
    QStringList statements{
        roleMadeWhereMissing(roles.station),
        roleMadeWhereMissing(roles.conductor),
        QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(identifier(database)),
        // A session's temporary tables are its own: a journal's opening may make its objects anew there to
        // compare them with the journal's.
        QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2, %3")
            .arg(identifier(database), station, conductor),
        QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(identifier(schema)),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(identifier(schema), station),
        // Upgrades of the journal add tables and indexes.
        QStringLiteral("GRANT USAGE, CREATE ON SCHEMA %1 TO %2").arg(identifier(schema), conductor),
    };
    for (const auto& [name, stationRights] : tablesRights()) {
        const QString table = inSchema + QLatin1String(name);
        statements << QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(table, conductor)
                   << QStringLiteral("REVOKE ALL ON TABLE %1 FROM PUBLIC, %2").arg(table, station);
        if (!stationRights.isEmpty()) {
            statements << QStringLiteral("GRANT %1 ON TABLE %2 TO %3").arg(stationRights, table, station);
        }
    }
    return statements +
           stationPolicies(station, inSchema + QStringLiteral("tests"), inSchema + QStringLiteral("topics"));
}

QStringList createServerJournal(const JournalLocation& location, const SecretPassphrase& passphrase,
                                const ServerRoles& roles, RoleSetup setup, PwhashLimits limits) {
    QStringList statements;
    createJournal(location, passphrase, limits, [&](JournalConnection& journal) {
        JournalRows place = journal.select(QStringLiteral("SELECT current_database(), current_schema()"));
        if (!place.next()) {
            throw JournalError(JournalError::Kind::CannotOpen,
                               QStringLiteral("сервер журнала не сказал, в какой базе данных и схеме журнал"));
        }
        statements = roleStatements(roles, place.value(0).toString(), place.value(1).toString());
        if (setup == RoleSetup::Create) {
            giveRights(journal, statements);
        }
    });
    return statements;
}

} // namespace journal
