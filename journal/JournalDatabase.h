#pragma once

#include "JournalError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace journal {

// The version of the journal's tables this program writes. Older journals are upgraded when opened; a
// journal of a newer version is refused and left as it is.
inline constexpr int SchemaVersion = 3;

// What keeps the journal: an SQLite file, or a database on a PostgreSQL server. The tables and their
// migrations are the same for both; only a few words of SQL differ.
enum class Engine { Sqlite, Postgres };

// One connection to a journal, made, used and closed on one thread (a Qt SQL connection belongs to the
// thread that made it). The location is a file path or a server address (JournalLocation.h). Every
// failure is a JournalError.
class JournalConnection {
public:
    // Opens the journal at location, never creating one: checks that it is a journal of a version this
    // program knows before anything is written, then upgrades an older one in one transaction.
    static std::unique_ptr<JournalConnection> openExisting(const QString& location);
    // Creates a journal at location with the current tables; fill runs in the same transaction, so a
    // journal is either complete or not there. Refuses when a file is at the path already, or when the
    // server's database already holds tables.
    static std::unique_ptr<JournalConnection> create(const QString& location,
                                                     const std::function<void(JournalConnection&)>& fill);

    ~JournalConnection();
    JournalConnection(const JournalConnection&) = delete;
    JournalConnection& operator=(const JournalConnection&) = delete;

    // Runs body between the start of a writing transaction and COMMIT; on any failure rolls back and rethrows.
    void inTransaction(const std::function<void()>& body);
    // Prepares, binds the values in order, executes; throws JournalError on failure.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    int version();
    Engine engine() const { return engine_; }
    // The driver's own handle of the connection (for a server, libpq's PGconn*).
    QVariant driverHandle() const;

private:
    JournalConnection(const QString& location, Engine engine);
    void openFile(bool mayCreate);
    void openServer();
    void setConnectionPragmas();
    bool holdsJournal();
    bool holdsAnyTable();
    int storedVersion();
    void refuseNewerVersion();
    void createTables();
    void upgrade();
    JournalError errorOf(const QSqlError& error) const;

    QString name_;
    QString location_;
    Engine engine_;
    QSqlDatabase db_;
};

// Prepares when there are values, binds them in order, executes on db; a failure throws the JournalError
// the engine's error means.
QSqlQuery runStatement(QSqlDatabase& db, Engine engine, const QString& sql, const QVariantList& values = {});

} // namespace journal
