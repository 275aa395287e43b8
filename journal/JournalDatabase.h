// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/JournalError.h"
#include "journal/JournalLocation.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace journal {

// The version of the journal's tables this program writes. Only the conductor upgrades an older journal, once the
// passphrase opened the key and the journal may be changed (JournalUpgrade.h); it is read as it is otherwise, and a
// station writes nothing into it. A journal of a newer version is refused and left as it is.
inline constexpr int SchemaVersion = 7;
// The version whose migration made the table of team names; an older journal read as it is has no teams.
inline constexpr int FirstVersionWithTeams = 3;
// The version whose stations sign their steps and whose conductor keeps an audit.
inline constexpr int FirstSignedVersion = 4;
// The version whose migration made the table of norm sets; an older journal read as it is has none.
inline constexpr int FirstVersionWithNormSets = 5;
// The first version that keeps observers' assessments beside the self tests.
inline constexpr int FirstVersionWithObservers = 6;
// The first version that keeps invitations to take a test in a browser.
inline constexpr int FirstVersionWithInvitations = 7;

class Dialect;

// How the conductor's side opens a journal: only to read it (nothing is ever written, an older journal is read
// as it is), or to read it and change it where it may be changed (read only where it cannot be written).
enum class ReadAccess { ReadOnly, ChangesWhereAllowed };

class JournalConnection;

// The rows a query yields, one at a time. A row the engine cannot read is a JournalError, never the end of
// the rows: a damaged page must not pass for a shorter journal.
class JournalRows {
public:
    bool next();
    QVariant value(int column) const { return query_.value(column); }
    QSqlRecord record() const { return query_.record(); }

private:
    friend class JournalConnection;
    JournalRows(QSqlQuery query, JournalConnection& connection) : query_(std::move(query)), connection_(&connection) {}

    QSqlQuery query_;
    JournalConnection* connection_;
};

// One connection to a journal, made, used and closed on one thread (a Qt SQL connection belongs to the
// thread that made it). Every
// failure is a JournalError.
class JournalConnection {
public:
    // Opens the journal at location to write it, never creating one: checks that it is a journal of a version this
    // program knows before anything is written. An older journal stays as it is, its file's log mode too (see
    // upgrade).
    static std::unique_ptr<JournalConnection> openExisting(const JournalLocation& location);
    // Opens the journal at location as openExisting does but writes nothing, not even an upgrade: the
    // conductor's passphrase must open the key first (upgrade). Where the journal cannot be
    // written, or access is ReadOnly, the connection only reads.
    static std::unique_ptr<JournalConnection> openForReading(const JournalLocation& location, ReadAccess access);
    // Creates a journal at location with the current tables; fill runs in the same transaction, so a
    // journal is either complete or not there. Refuses when a file is at the path already, or when the
    // server's database already holds tables.
    static std::unique_ptr<JournalConnection> create(const JournalLocation& location,
                                                     const std::function<void(JournalConnection&)>& fill);

    ~JournalConnection();
    JournalConnection(const JournalConnection&) = delete;
    JournalConnection& operator=(const JournalConnection&) = delete;

    // Runs body between the start of a writing transaction and COMMIT; on any failure rolls back and rethrows.
    void inTransaction(const std::function<void()>& body);
    // Prepares, binds the values in order, executes; throws JournalError on failure.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    // Prepares, binds each value to the placeholder of its name (":id"), executes; throws JournalError on failure.
    QSqlQuery runNamed(const QString& sql, const std::vector<std::pair<QString, QVariant>>& values);
    // While one lives, the statements with values that run and runNamed are given are prepared once and kept on the
    // connection, and run again with the next values: for a writer that runs the same few statements many times (a
    // server's journal then prepares and frees none of them each time). Each statement's rows are read before it runs
    // again (one that changed rows and still gives rows is finished by its caller before a savepoint), and are let
    // go of when the scope ends, before its transaction does.
    class KeptStatements {
    public:
        explicit KeptStatements(JournalConnection& connection);
        ~KeptStatements();
        KeptStatements(const KeptStatements&) = delete;
        KeptStatements& operator=(const KeptStatements&) = delete;

    private:
        JournalConnection& connection_;
    };
    // Runs a query whose rows are read; a failure to read them, at once or on any row, throws the
    // JournalError it means, after SQLite's quick check of the file has said whether the file is damaged.
    JournalRows select(const QString& sql, const QVariantList& values = {});
    int version();
    const Dialect& dialect() const { return *dialect_; }
    const JournalLocation& location() const { return location_; }
    // The driver's own handle of the connection (for a server, libpq's PGconn*).
    QVariant driverHandle() const;

    // Whether this connection may change the journal, and if not why not (in Russian; empty when it may).
    bool writable() const { return readOnlyReason_.isEmpty(); }
    const QString& readOnlyReason() const { return readOnlyReason_; }
    // Keeps the file's write-ahead log, which the station and the conductor's changes rely on. Only on a writable
    // connection.
    void prepareForChanges();
    // Turns an older journal into one of this program's version in one transaction, under the lock for upgrades,
    // and runs complete in the same transaction afterwards with the version the journal had; false, with nothing
    // run, when the journal has this version already (read again under the lock). Only the conductor's side, once
    // the passphrase opened the key, on a writable connection.
    bool upgrade(const std::function<void(int earlierVersion)>& complete);

private:
    friend class JournalRows;
    enum class FileOpening { Create, Existing, QueryOnly, ReadOnly };

    explicit JournalConnection(const JournalLocation& location);
    void openFile(FileOpening opening);
    void connectFile(FileOpening opening);
    QString fileOptions(FileOpening opening);
    void reopenIfLogAppeared();
    // Connects to the server and checks that its database holds a journal this program can read.
    static std::unique_ptr<JournalConnection> openServerJournal(const JournalLocation& location);
    void openServer();
    void refuseServerWithoutJournal();
    QString serverRefusesChanges();
    JournalError readFailure(const QSqlError& error);
    bool holdsJournal();
    bool holdsAnyTable();
    int storedVersion();
    void refuseNewerVersion();
    void refuseForeignObjects();
    void createTables();
    JournalError errorOf(const QSqlError& error) const;

    QString name_;
    JournalLocation location_;
    QString path_; // the file's, for a journal in a file
    const Dialect* dialect_;
    QSqlDatabase db_;
    QString readOnlyReason_;
    QSqlQuery& keptStatement(const QString& sql);
    bool keeping_ = false;
    QHash<QString, QSqlQuery> kept_;
    // The file alone is read, without locks, as SQLite reads a file nobody can change: see fileOptions.
    bool immutable_ = false;
};

// A name for a new connection of Qt's, unique in the process.
QString nextConnectionName();

// How many ids one statement binds at most: SQLite's limit of bound values allows this many.
inline constexpr qsizetype IdsPerStatement = 500;
// "?,?,?" for count values, and the ids as values to bind to them.
QString placeholders(qsizetype count);
QVariantList idValues(const QStringList& ids);

// Refuses a path where anything is already, a file or a folder, before a journal is made there: AlreadyExists.
void refuseOccupiedPath(const QString& path);

// Prepares when there are values, binds them in order, executes on db; a failure throws the JournalError
// the engine's error means.
QSqlQuery runStatement(QSqlDatabase& db, const Dialect& dialect, const QString& sql, const QVariantList& values = {});

// The connection name for an SQLite file, made with the driver's options every journal file and the outbox use.
QSqlDatabase addSqliteConnection(const QString& name);
// Opens db on the file at path through a URI with uriOptions ("?mode=rw"), with the settings every connection to
// a file of ours has: how long to wait for another writer, foreign keys, and what a crash or a deletion leaves.
void openSqliteFile(QSqlDatabase& db, const QString& path, const QString& uriOptions);

} // namespace journal
