// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Everything in which a journal in an SQLite file and one on a PostgreSQL server differ, in one interface with
// one implementation for each engine (SqliteDialect.cpp, PostgresDialect.cpp). The rest of journal/ speaks to
// the engine through its location's dialect and never asks which engine it is.

#include "journal/JournalError.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <set>
#include <tuple>
#include <vector>

class QSqlDatabase;
class QSqlError;

namespace journal {

class JournalConnection;

// How far a file's write-ahead log is folded into the file: Full copies every page back and leaves the log's
// file for the next transaction; Truncate also empties it, so that what was deleted leaves the disk too.
enum class LogFolding { Full, Truncate };

// One object of a journal's database: a table, an index, a constraint, a trigger, a view, a rule, a function.
struct SchemaObject {
    QString type; // "table", "index", "constraint", "trigger", "view", "rule", "function", "policy", "sequence", ...
    QString name;
    QString table;      // the table it belongs to (its own name for a table)
    QString definition; // as the engine gives it, with white space that means nothing left out

    bool operator==(const SchemaObject&) const = default;
    bool operator<(const SchemaObject& other) const {
        return std::tie(type, name, table, definition) <
               std::tie(other.type, other.name, other.table, other.definition);
    }
};
using SchemaObjects = std::set<SchemaObject>;

class Dialect {
public:
    virtual ~Dialect() = default;

    // The statement that begins a transaction that will write.
    virtual QString beginWriting() const = 0;
    // A statement of the schema with its column types: {bytes} is the type of sealed values, {moment} that of
    // the stored moments the lists sort and filter by, which must compare as plain characters.
    virtual QString withColumnTypes(const char* statement) const = 0;
    // Taken inside the upgrade's transaction, so that two programs do not upgrade one journal at once.
    virtual void lockForUpgrade(JournalConnection& connection) const = 0;
    // Makes the connection's changes go through the log that the station and the conductor's changes rely on.
    virtual void keepLog(JournalConnection& connection) const = 0;
    // Folds what the log holds into the journal after a change; false when part of it could not reach the
    // journal now (another program reads an older state of it), so that the old pages are still in the log.
    [[nodiscard]] virtual bool foldLog(JournalConnection& connection, LogFolding folding) const = 0;
    // Every object of the journal's own schema, the engine's implicit ones (SQLite's autoindexes, PostgreSQL's
    // indexes of its constraints) too.
    virtual SchemaObjects schemaObjects(JournalConnection& connection) const = 0;
    // The objects that the statements make in an empty schema, made where they leave nothing behind: a
    // database in memory, or the connection's temporary schema in a transaction rolled back.
    virtual SchemaObjects objectsMadeBy(JournalConnection& connection, const QStringList& statements) const = 0;
    // What giving the journal its roles adds to its schema (the row policies on a server), for a journal made
    // with them: each set the roles have been given over the program's versions, the newest first; none where
    // there are no roles.
    virtual std::vector<QStringList> roleObjectStatements() const = 0;
    // What to do with a journal that holds objects its version does not make.
    virtual QString foreignObjectAdvice() const = 0;
    // Why a journal whose object (named in object) is not the one its version makes, or is missing, is
    // refused, and what to do.
    virtual QString changedObjectReason(const QString& object) const = 0;
    // A text column as a statement of many rows, read on several connections at once, selects it. SQLite gives a
    // text to the driver only through a conversion that takes a lock shared by every connection of the process (its
    // count of memory), so there the text's bytes are selected: the driver's values read them as UTF-8 all the same.
    virtual QString textOfManyRows(const QString& column) const = 0;
    // The queries whose answers change whenever another program changes the tests or their teams.
    virtual QStringList changeMarkQueries(int version) const = 0;
    // The query and its values counting the journal's table of versions (1 where a journal is).
    virtual std::pair<QString, QVariantList> journalTableCount() const = 0;
    // Why a journal without a version of its tables cannot be read, and what to do.
    virtual QString missingVersionReason() const = 0;
    // What an error of the engine means for the journal.
    virtual JournalError errorOf(const QSqlError& error) const = 0;
    // What a failure to read rows means, after the engine has looked at its own data where it can.
    virtual JournalError readFailure(JournalConnection& connection, const JournalError& said) const = 0;
    // Copies the journal into the new file copy, whole as it was at one moment; copyRows copies the rows
    // one by one into a new journal file where the engine cannot copy itself.
    virtual void backUp(JournalConnection& journal, const QString& copy,
                        const std::function<void()>& copyRows) const = 0;
    // Whether the journal can be away for a while (a server the network cannot reach), so that a station keeps
    // its steps in its outbox meanwhile, rather than telling at once that they are not written.
    virtual bool mayBeAway() const = 0;
};

const Dialect& sqliteDialect();
const Dialect& postgresDialect();

// The definition without the white space that means nothing: kept only where it parts two characters of words,
// so that "tests ( id TEXT," and "tests (id TEXT," are one definition.
QString plainDefinition(const QString& definition);

// The objects a schema's listing gives, one row (type, name, table, definition) each.
template <typename Rows> SchemaObjects listedObjects(Rows& rows) {
    SchemaObjects objects;
    while (rows.next()) {
        objects.insert({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                        plainDefinition(rows.value(3).toString())});
    }
    return objects;
}

// Folds the write-ahead log of an SQLite file that is no journal (the station's outbox) through db, as
// sqliteDialect().foldLog does a journal's.
[[nodiscard]] bool foldSqliteLog(QSqlDatabase& db, LogFolding folding);

} // namespace journal
