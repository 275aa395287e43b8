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

class QSqlError;

namespace journal {

class JournalConnection;

// How far a file's write-ahead log is folded into the file: Full copies every page back and leaves the log's
// file for the next transaction; Truncate also empties it, so that what was deleted leaves the disk too.
enum class LogFolding { Full, Truncate };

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
    // Folds what the log holds into the journal after a change.
    virtual void foldLog(JournalConnection& connection, LogFolding folding) const = 0;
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

} // namespace journal
