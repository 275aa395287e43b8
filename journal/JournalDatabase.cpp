#include "JournalDatabase.h"

#include "JournalLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <vector>

namespace journal {

namespace {

using Kind = JournalError::Kind;

struct Migration {
    int version;
    std::vector<const char*> statements;
};

// Forward only: each step turns a journal of version - 1 into one of version. Never change a step that has
// shipped; add a new one. The statements are the same for both engines but for two words: {bytes} is the
// type of sealed values, {moment} that of the stored moments the lists sort and filter by, which must
// compare as plain characters on a server of any language too.
const std::vector<Migration>& migrations() {
    static const std::vector<Migration> steps = {
        {1,
         {
             "CREATE TABLE journal_schema (version INTEGER NOT NULL)",
             "CREATE TABLE journal_keys ("
             " id INTEGER PRIMARY KEY CHECK (id = 1),"
             " public_key {bytes} NOT NULL,"
             " encrypted_secret_key {bytes} NOT NULL,"
             " nonce {bytes} NOT NULL,"
             " salt {bytes} NOT NULL,"
             " opslimit INTEGER NOT NULL,"
             " memlimit INTEGER NOT NULL,"
             " created_at TEXT NOT NULL)",
             "CREATE TABLE tests ("
             " id TEXT PRIMARY KEY,"
             " station TEXT NOT NULL,"
             " program_version TEXT NOT NULL,"
             " date_text TEXT NOT NULL,"
             " start_text TEXT NOT NULL,"
             " started_at {moment} NOT NULL,"
             " sealed_key {bytes} NOT NULL,"
             " code {bytes} NOT NULL,"
             " surname {bytes},"
             " end_text TEXT,"
             " finished_at {moment},"
             " duration_s INTEGER,"
             " totals {bytes},"
             " complete INTEGER NOT NULL DEFAULT 0 CHECK (complete IN (0, 1)))",
             "CREATE TABLE topics ("
             " test_id TEXT NOT NULL REFERENCES tests(id) ON DELETE CASCADE,"
             " topic INTEGER NOT NULL CHECK (topic BETWEEN 1 AND 7),"
             " answered_at {moment} NOT NULL,"
             " answers {bytes} NOT NULL,"
             " PRIMARY KEY (test_id, topic))",
         }},
        // The conductor's lists and date filters read the tests in order of their start.
        {2, {"CREATE INDEX tests_by_start ON tests (started_at, id)"}},
        // The team a conductor gives a test, sealed with the test's own key.
        {3,
         {"CREATE TABLE team_names ("
          " test_id TEXT PRIMARY KEY REFERENCES tests(id) ON DELETE CASCADE,"
          " team {bytes} NOT NULL)"}},
    };
    return steps;
}

QString inDialect(const char* statement, Engine engine) {
    const bool server = engine == Engine::Postgres;
    return QString::fromLatin1(statement)
        .replace(QStringLiteral("{bytes}"), server ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"))
        .replace(QStringLiteral("{moment}"), server ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("TEXT"));
}

JournalError errorFor(Engine engine, const QSqlError& error) {
    return engine == Engine::Postgres ? JournalError(serverKindFor(error), serverReasonFor(error))
                                      : JournalError(kindFor(error), reasonFor(error));
}

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("journal-%1").arg(++counter);
}

// Without an answer in this many seconds a server counts as unreachable; a station then keeps its steps in
// its outbox rather than wait. The location may set other values.
constexpr int ConnectTimeoutSeconds = 3;
constexpr int UnacknowledgedMilliseconds = 5000;

QStringList connectOptions(const ServerAddress& address) {
    QStringList options = address.options;
    const auto given = [&](const QString& key) {
        return std::any_of(options.begin(), options.end(),
                           [&](const QString& option) { return option.startsWith(key + QLatin1Char('=')); });
    };
    if (!given(QStringLiteral("connect_timeout"))) {
        options << QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds);
    }
    // A network that goes away in the middle of a statement ends it too, instead of leaving it hanging.
    if (!given(QStringLiteral("tcp_user_timeout"))) {
        options << QStringLiteral("tcp_user_timeout=%1").arg(UnacknowledgedMilliseconds);
    }
    if (!given(QStringLiteral("keepalives_idle"))) {
        options << QStringLiteral("keepalives_idle=5") << QStringLiteral("keepalives_interval=2")
                << QStringLiteral("keepalives_count=2");
    }
    return options;
}

} // namespace

QSqlQuery runStatement(QSqlDatabase& db, Engine engine, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = false;
    if (values.isEmpty()) {
        // The server prepares only queries and changes of rows, not BEGIN, COMMIT or CREATE.
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant& value : values) {
                query.addBindValue(value);
            }
            ok = query.exec();
        }
    }
    if (!ok) {
        throw errorFor(engine, query.lastError());
    }
    return query;
}

JournalConnection::JournalConnection(const QString& location, Engine engine)
    : name_(nextConnectionName()), location_(location), engine_(engine) {}

JournalConnection::~JournalConnection() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

std::unique_ptr<JournalConnection> JournalConnection::openExisting(const QString& location) {
    if (isServerLocation(location)) {
        std::unique_ptr<JournalConnection> connection(new JournalConnection(location, Engine::Postgres));
        connection->openServer();
        if (!connection->holdsJournal()) {
            if (connection->holdsAnyTable()) {
                throw JournalError(Kind::NotAJournal, QStringLiteral("в базе данных на сервере нет журнала, но "
                                                                     "есть другие таблицы"));
            }
            throw JournalError(Kind::NoJournal, QStringLiteral("в базе данных на сервере нет журнала"));
        }
        connection->refuseNewerVersion();
        connection->upgrade();
        return connection;
    }
    if (!QFileInfo(location).isFile()) {
        throw JournalError(Kind::NoJournal, QStringLiteral("журнала нет по этому пути"));
    }
    std::unique_ptr<JournalConnection> connection(new JournalConnection(location, Engine::Sqlite));
    connection->openFile(false);
    connection->upgrade();
    return connection;
}

std::unique_ptr<JournalConnection> JournalConnection::create(const QString& location,
                                                             const std::function<void(JournalConnection&)>& fill) {
    if (isServerLocation(location)) {
        std::unique_ptr<JournalConnection> connection(new JournalConnection(location, Engine::Postgres));
        connection->openServer();
        if (connection->holdsAnyTable()) {
            throw JournalError(Kind::AlreadyExists, connection->holdsJournal()
                                                        ? QStringLiteral("в базе данных на сервере уже есть журнал")
                                                        : QStringLiteral("база данных на сервере не пуста"));
        }
        // The server's transactions take in the tables too: a failed creation leaves the database empty.
        connection->inTransaction([&] {
            connection->createTables();
            fill(*connection);
        });
        return connection;
    }
    const QFileInfo info(location);
    if (info.exists() || info.isSymLink()) {
        throw JournalError(Kind::AlreadyExists, QStringLiteral("по этому пути уже есть файл"));
    }
    if (!QDir().mkpath(info.absolutePath())) {
        throw JournalError(Kind::CannotOpen, QStringLiteral("не удается создать папку журнала"));
    }
    std::unique_ptr<JournalConnection> connection(new JournalConnection(location, Engine::Sqlite));
    try {
        connection->openFile(true);
        connection->inTransaction([&] {
            connection->createTables();
            fill(*connection);
        });
    } catch (...) {
        // A journal is either complete or not there.
        connection.reset();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(location + suffix);
        }
        throw;
    }
    return connection;
}

void JournalConnection::createTables() {
    for (const Migration& step : migrations()) {
        for (const char* statement : step.statements) {
            run(inDialect(statement, engine_));
        }
    }
    run(QStringLiteral("INSERT INTO journal_schema (version) VALUES (?)"), {SchemaVersion});
}

void JournalConnection::openFile(bool mayCreate) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    // Through a URI with mode=rw SQLite never makes a file that is not there (say, removed meanwhile).
    db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db_.setDatabaseName(QUrl::fromLocalFile(QFileInfo(location_).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                        (mayCreate ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw")));
    if (!db_.open()) {
        throw errorOf(db_.lastError());
    }
    setConnectionPragmas();
    if (!mayCreate) {
        // Nothing may be written before the file is known to be a journal this program can keep.
        if (!holdsJournal()) {
            throw JournalError(Kind::NotAJournal, QStringLiteral("файл поврежден или не является журналом"));
        }
        refuseNewerVersion();
    }
    run(QStringLiteral("PRAGMA journal_mode = wal"));
}

void JournalConnection::openServer() {
    const ParsedServerAddress parsed = parseServerLocation(location_);
    if (!parsed.address) {
        throw JournalError(Kind::BadLocation, parsed.problem);
    }
    const ServerAddress& address = *parsed.address;
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    if (!db_.isValid()) {
        throw JournalError(Kind::CannotOpen, QStringLiteral("нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql)"));
    }
    db_.setHostName(address.host);
    db_.setPort(address.port);
    db_.setDatabaseName(address.database);
    db_.setUserName(address.user);
    // No password: the client library reads the user's ~/.pgpass or the file PGPASSFILE names.
    db_.setConnectOptions(connectOptions(address).join(QLatin1Char(';')));
    if (!db_.open()) {
        throw errorOf(db_.lastError());
    }
}

void JournalConnection::setConnectionPragmas() {
    // A crash or a power cut loses no committed topic; deleted tests leave no readable trace in the file.
    run(QStringLiteral("PRAGMA busy_timeout = 5000"));
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    run(QStringLiteral("PRAGMA synchronous = FULL"));
    run(QStringLiteral("PRAGMA secure_delete = ON"));
}

bool JournalConnection::holdsJournal() {
    QSqlQuery tables =
        engine_ == Engine::Postgres
            ? run(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                 "current_schema() AND table_name = ?"),
                  {QStringLiteral("journal_schema")})
            : run(QStringLiteral(
                  "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'journal_schema'"));
    return tables.next() && tables.value(0).toInt() == 1;
}

bool JournalConnection::holdsAnyTable() {
    QSqlQuery tables = run(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                          "current_schema()"));
    return !tables.next() || tables.value(0).toInt() > 0;
}

int JournalConnection::storedVersion() {
    const auto notAJournal = [&] {
        return JournalError(Kind::NotAJournal, engine_ == Engine::Postgres
                                                   ? QStringLiteral("журнал на сервере поврежден")
                                                   : QStringLiteral("файл поврежден или не является журналом"));
    };
    QSqlQuery version = run(QStringLiteral("SELECT version FROM journal_schema"));
    if (!version.next()) {
        throw notAJournal();
    }
    bool ok = false;
    const int value = version.value(0).toInt(&ok);
    if (!ok || value < 1 || version.next()) {
        throw notAJournal();
    }
    return value;
}

void JournalConnection::refuseNewerVersion() {
    const int version = storedVersion();
    if (version > SchemaVersion) {
        throw JournalError(Kind::NewerVersion,
                           QStringLiteral("журнал создан более новой версией программы (версия журнала %1, "
                                          "эта программа знает версии до %2)")
                               .arg(version)
                               .arg(SchemaVersion));
    }
}

int JournalConnection::version() {
    return storedVersion();
}

void JournalConnection::upgrade() {
    if (storedVersion() == SchemaVersion) {
        return;
    }
    inTransaction([&] {
        // Read again under the write lock: another program may have upgraded the journal meanwhile. The
        // file's writing transaction holds that lock already; on a server the table is locked for it.
        if (engine_ == Engine::Postgres) {
            run(QStringLiteral("LOCK TABLE journal_schema IN EXCLUSIVE MODE"));
        }
        const int from = storedVersion();
        for (const Migration& step : migrations()) {
            if (step.version <= from) {
                continue;
            }
            for (const char* statement : step.statements) {
                run(inDialect(statement, engine_));
            }
        }
        run(QStringLiteral("UPDATE journal_schema SET version = ?"), {SchemaVersion});
    });
}

void JournalConnection::inTransaction(const std::function<void()>& body) {
    run(engine_ == Engine::Postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    try {
        body();
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery rollback(db_);
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

QSqlQuery JournalConnection::run(const QString& sql, const QVariantList& values) {
    return runStatement(db_, engine_, sql, values);
}

QVariant JournalConnection::driverHandle() const {
    return db_.driver() != nullptr ? db_.driver()->handle() : QVariant();
}

JournalError JournalConnection::errorOf(const QSqlError& error) const {
    return errorFor(engine_, error);
}

} // namespace journal
