// SPDX-License-Identifier: GPL-3.0-or-later
// A journal in a database on a PostgreSQL server.
#include "journal/Dialect.h"

#include "journal/JournalDatabase.h"
#include "journal/ServerRoles.h"

#include <QSqlError>

#include <algorithm>
#include <array>

namespace journal {

namespace {

using Kind = JournalError::Kind;

struct ErrorMeaning {
    const char* sqlState; // a whole SQLSTATE, or its class (the first two characters)
    Kind kind;
    const char* reason;
};

// The first that matches says what an error means. A connection that could not be made or broke is
// Unreachable whatever its code (ConnectionLost); the client library's words are added to its reason.
const char* const Unreachable = "сервер журнала недоступен";
// A table or a column missing, or data or an index the server found damaged.
const char* const Damaged = "журнал на сервере поврежден: в нем нет нужной таблицы или столбца, или сервер нашел "
                            "поврежденные данные; восстановите журнал из резервной копии";
const std::array<ErrorMeaning, 12> ErrorMeanings = {{
    {"08", Kind::Unreachable, Unreachable},
    {"57P01", Kind::Unreachable, Unreachable},
    {"57P02", Kind::Unreachable, Unreachable},
    {"57P03", Kind::Unreachable, Unreachable},
    {"53300", Kind::Unreachable, Unreachable},
    {"53", Kind::WriteFailed, "на сервере журнала нет места или памяти"},
    {"42501", Kind::CannotOpen,
     "у пользователя нет прав на журнал на сервере: попросите администратора сервера дать их"},
    {"25006", Kind::WriteFailed, "журнал на сервере доступен только для чтения"},
    {"42P01", Kind::NotAJournal, Damaged},
    {"42703", Kind::NotAJournal, Damaged},
    {"XX001", Kind::NotAJournal, Damaged},
    {"XX002", Kind::NotAJournal, Damaged},
}};

bool matches(const ErrorMeaning& meaning, const QString& code) {
    const QLatin1String state(meaning.sqlState);
    return state.size() == 2 ? code.startsWith(state) : code == state;
}

JournalError unreachable(const QSqlError& error) {
    // The client library's words name the server, the port, the user or the database, never a subject's
    // values; its first line is what a conductor needs to mend the address or ~/.pgpass.
    const QString said = error.databaseText().section(QLatin1Char('\n'), 0, 0).trimmed();
    return JournalError(Kind::Unreachable, said.isEmpty()
                                               ? QString::fromUtf8(Unreachable)
                                               : QStringLiteral("%1: %2").arg(QString::fromUtf8(Unreachable), said));
}

// A transaction's number is the row version the server keeps anyway: no trigger, no writer's help.
QString markOf(const QString& table) {
    return QStringLiteral("SELECT count(*), coalesce(max(xmin::text::bigint), 0) FROM %1").arg(table);
}

// Every object of one schema (%1, the expression of its oid): the tables with their columns, the indexes (the
// table's schema left out of their statement), constraints, triggers but the server's own for the foreign keys,
// views and other relations, rules but those that make a view, functions and row policies.
const char* const SchemaListing =
    "SELECT 'table', c.relname, c.relname, (SELECT string_agg(quote_ident(a.attname) || ' ' || "
    "format_type(a.atttypid, a.atttypmod) || CASE WHEN a.attnotnull THEN ' NOT NULL' ELSE '' END || "
    "coalesce(' DEFAULT ' || pg_get_expr(d.adbin, d.adrelid), '') || CASE WHEN a.attcollation <> t.typcollation "
    "THEN ' COLLATE ' || quote_ident(co.collname) ELSE '' END, ', ' ORDER BY a.attnum) FROM pg_attribute a JOIN "
    "pg_type t ON t.oid = a.atttypid LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
    "LEFT JOIN pg_collation co ON co.oid = a.attcollation WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT "
    "a.attisdropped) || CASE WHEN c.relrowsecurity THEN ' ROW LEVEL SECURITY' ELSE '' END "
    "FROM pg_class c WHERE c.relnamespace = %1 AND c.relkind IN ('r', 'p') "
    "UNION ALL SELECT CASE WHEN c.relkind IN ('i', 'I') THEN 'index' WHEN c.relkind IN ('v', 'm') THEN 'view' "
    "WHEN c.relkind = 'S' THEN 'sequence' ELSE 'relation' END, c.relname, coalesce((SELECT t.relname FROM "
    "pg_index i JOIN pg_class t ON t.oid = i.indrelid WHERE i.indexrelid = c.oid), c.relname), CASE WHEN "
    "c.relkind IN ('i', 'I') THEN regexp_replace(pg_get_indexdef(c.oid), ' ON (ONLY )?\\S+\\.', ' ON \\1') "
    "WHEN c.relkind IN ('v', 'm') THEN pg_get_viewdef(c.oid) ELSE '' END "
    "FROM pg_class c WHERE c.relnamespace = %1 AND c.relkind NOT IN ('r', 'p') "
    "UNION ALL SELECT 'constraint', k.conname, t.relname, pg_get_constraintdef(k.oid) FROM pg_constraint k JOIN "
    "pg_class t ON t.oid = k.conrelid WHERE t.relnamespace = %1 "
    "UNION ALL SELECT 'trigger', g.tgname, t.relname, pg_get_triggerdef(g.oid) FROM pg_trigger g JOIN pg_class t "
    "ON t.oid = g.tgrelid WHERE t.relnamespace = %1 AND NOT g.tgisinternal "
    "UNION ALL SELECT 'rule', r.rulename, t.relname, pg_get_ruledef(r.oid) FROM pg_rewrite r JOIN pg_class t ON "
    "t.oid = r.ev_class WHERE t.relnamespace = %1 AND r.rulename <> '_RETURN' "
    "UNION ALL SELECT 'function', p.proname, '', p.oid::regprocedure::text FROM pg_proc p WHERE p.pronamespace = "
    "%1 "
    "UNION ALL SELECT 'policy', l.polname, t.relname, '' FROM pg_policy l JOIN pg_class t ON t.oid = l.polrelid "
    "WHERE t.relnamespace = %1";

QString schemaListing(const char* schema) {
    return QString::fromLatin1(SchemaListing).arg(QLatin1String(schema));
}

class PostgresDialect final : public Dialect {
public:
    // The server locks each row as it is written; an upgrade locks its table itself (lockForUpgrade).
    QString beginWriting() const override { return QStringLiteral("BEGIN"); }

    QString withColumnTypes(const char* statement) const override {
        return QString::fromLatin1(statement)
            .replace(QStringLiteral("{bytes}"), QStringLiteral("BYTEA"))
            .replace(QStringLiteral("{moment}"), QStringLiteral("TEXT COLLATE \"C\""));
    }

    void lockForUpgrade(JournalConnection& connection) const override {
        connection.run(QStringLiteral("LOCK TABLE journal_schema IN EXCLUSIVE MODE"));
    }

    // The server keeps its own log, which is none of ours to fold.
    void keepLog(JournalConnection&) const override {}
    bool foldLog(JournalConnection&, LogFolding) const override { return true; }

    SchemaObjects schemaObjects(JournalConnection& connection) const override {
        JournalRows rows = connection.select(schemaListing("current_schema()::regnamespace"));
        return listedObjects(rows);
    }

    // The session's temporary schema comes first in the search path for the transaction only, so that the
    // statements make their objects there; the rollback takes them away again. Even a reader's session writes
    // there, and a server that takes only reading by default still lets a transaction say it writes.
    // The listing names each policy and its table, not who it is for: any role stands for the stations' own.
    std::vector<QStringList> roleObjectStatements() const override { return roleObjectsByAge(); }

    SchemaObjects objectsMadeBy(JournalConnection& connection, const QStringList& statements) const override {
        connection.run(QStringLiteral("BEGIN READ WRITE"));
        try {
            connection.run(QStringLiteral("SET LOCAL search_path = pg_temp"));
            for (const QString& statement : statements) {
                connection.run(statement);
            }
            JournalRows rows = connection.select(schemaListing("pg_my_temp_schema()"));
            SchemaObjects objects = listedObjects(rows);
            connection.run(QStringLiteral("ROLLBACK"));
            return objects;
        } catch (const JournalError&) {
            try {
                connection.run(QStringLiteral("ROLLBACK"));
            } catch (const JournalError&) {
                // The connection is broken: the server takes the transaction away with it.
            }
            throw;
        }
    }

    QString foreignObjectAdvice() const override {
        return QStringLiteral("попросите администратора сервера выяснить, кто их сделал, и удалить их или восстановить "
                              "журнал из резервной копии");
    }

    QString changedObjectReason(const QString& object) const override {
        return QStringLiteral("журнал поврежден: на сервере в нем изменен или удален объект базы данных, который "
                              "делает эта программа (%1); восстановите журнал из резервной копии")
            .arg(object);
    }

    // A server sends no word of a change unless its writers are made to: every insert, update and deletion
    // moves the number of rows or the newest transaction that wrote one.
    QStringList changeMarkQueries(int version) const override {
        QStringList queries{markOf(QStringLiteral("tests"))};
        if (version >= FirstVersionWithTeams) {
            queries << markOf(QStringLiteral("team_names"));
        }
        return queries;
    }

    std::pair<QString, QVariantList> journalTableCount() const override {
        return {QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                               "AND table_name = ?"),
                {QStringLiteral("journal_schema")}};
    }

    QString textOfManyRows(const QString& column) const override { return column; }

    QString missingVersionReason() const override {
        return QStringLiteral("журнал на сервере поврежден: в нем нет версии журнала; восстановите его из резервной "
                              "копии");
    }

    JournalError errorOf(const QSqlError& error) const override {
        const QString code = error.nativeErrorCode();
        if (code.isEmpty() || error.type() == QSqlError::ConnectionError) {
            return unreachable(error);
        }
        const auto meaning = std::find_if(ErrorMeanings.begin(), ErrorMeanings.end(),
                                          [&](const ErrorMeaning& m) { return matches(m, code); });
        if (meaning == ErrorMeanings.end()) {
            return JournalError(Kind::CannotOpen,
                                QStringLiteral("непредвиденная ошибка сервера журнала (код SQLSTATE %1): повторите "
                                               "действие, а если ошибка повторится, сообщите код администратору "
                                               "сервера")
                                    .arg(code));
        }
        if (meaning->kind == Kind::Unreachable) {
            return unreachable(error);
        }
        return JournalError(meaning->kind, QString::fromUtf8(meaning->reason));
    }

    // The server checks its own data as it reads: what it said is all there is.
    JournalError readFailure(JournalConnection&, const JournalError& said) const override { return said; }

    // One snapshot for every table: a test a station adds meanwhile comes whole or not at all. The transaction
    // only reads; should the copy fail, it ends with the connection.
    void backUp(JournalConnection& journal, const QString&, const std::function<void()>& copyRows) const override {
        journal.run(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        copyRows();
        journal.run(QStringLiteral("COMMIT"));
    }

    bool mayBeAway() const override { return true; }
};

} // namespace

const Dialect& postgresDialect() {
    static const PostgresDialect dialect;
    return dialect;
}

} // namespace journal
