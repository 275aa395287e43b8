#include "JournalDatabase.h"

#include "JournalError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

#include <atomic>
#include <vector>

namespace journal {

namespace {

using Kind = JournalError::Kind;

struct Migration {
    int version;
    std::vector<const char*> statements;
};

// Forward only: each step turns a file of version - 1 into one of version. Never change a step that has
// shipped; add a new one.
const std::vector<Migration>& migrations() {
    static const std::vector<Migration> steps = {
        {1,
         {
             "CREATE TABLE journal_schema (version INTEGER NOT NULL)",
             "CREATE TABLE journal_keys ("
             " id INTEGER PRIMARY KEY CHECK (id = 1),"
             " public_key BLOB NOT NULL,"
             " encrypted_secret_key BLOB NOT NULL,"
             " nonce BLOB NOT NULL,"
             " salt BLOB NOT NULL,"
             " opslimit INTEGER NOT NULL,"
             " memlimit INTEGER NOT NULL,"
             " created_at TEXT NOT NULL)",
             "CREATE TABLE tests ("
             " id TEXT PRIMARY KEY,"
             " station TEXT NOT NULL,"
             " program_version TEXT NOT NULL,"
             " date_text TEXT NOT NULL,"
             " start_text TEXT NOT NULL,"
             " started_at TEXT NOT NULL,"
             " sealed_key BLOB NOT NULL,"
             " code BLOB NOT NULL,"
             " surname BLOB,"
             " end_text TEXT,"
             " finished_at TEXT,"
             " duration_s INTEGER,"
             " totals BLOB,"
             " complete INTEGER NOT NULL DEFAULT 0 CHECK (complete IN (0, 1)))",
             "CREATE TABLE topics ("
             " test_id TEXT NOT NULL REFERENCES tests(id) ON DELETE CASCADE,"
             " topic INTEGER NOT NULL CHECK (topic BETWEEN 1 AND 7),"
             " answered_at TEXT NOT NULL,"
             " answers BLOB NOT NULL,"
             " PRIMARY KEY (test_id, topic))",
         }},
        // The conductor's lists and date filters read the tests in order of their start.
        {2, {"CREATE INDEX tests_by_start ON tests (started_at, id)"}},
        // The team a conductor gives a test, sealed with the test's own key.
        {3,
         {"CREATE TABLE team_names ("
          " test_id TEXT PRIMARY KEY REFERENCES tests(id) ON DELETE CASCADE,"
          " team BLOB NOT NULL)"}},
    };
    return steps;
}

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("journal-%1").arg(++counter);
}

} // namespace

JournalConnection::JournalConnection(const QString& path) : name_(nextConnectionName()), path_(path) {}

JournalConnection::~JournalConnection() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

std::unique_ptr<JournalConnection> JournalConnection::openExisting(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        throw JournalError(Kind::NoJournal, QStringLiteral("журнала нет по этому пути"));
    }
    std::unique_ptr<JournalConnection> connection(new JournalConnection(path));
    connection->openFile(false);
    connection->upgrade();
    return connection;
}

std::unique_ptr<JournalConnection> JournalConnection::create(const QString& path,
                                                             const std::function<void(JournalConnection&)>& fill) {
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        throw JournalError(Kind::AlreadyExists, QStringLiteral("по этому пути уже есть файл"));
    }
    if (!QDir().mkpath(info.absolutePath())) {
        throw JournalError(Kind::CannotOpen, QStringLiteral("не удается создать папку журнала"));
    }
    std::unique_ptr<JournalConnection> connection(new JournalConnection(path));
    try {
        connection->openFile(true);
        connection->inTransaction([&] {
            for (const Migration& step : migrations()) {
                for (const char* statement : step.statements) {
                    connection->run(QString::fromLatin1(statement));
                }
            }
            connection->run(QStringLiteral("INSERT INTO journal_schema (version) VALUES (?)"), {SchemaVersion});
            fill(*connection);
        });
    } catch (...) {
        // A journal is either complete or not there.
        connection.reset();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(path + suffix);
        }
        throw;
    }
    return connection;
}

void JournalConnection::openFile(bool mayCreate) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    // Through a URI with mode=rw SQLite never makes a file that is not there (say, removed meanwhile).
    db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db_.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path_).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                        (mayCreate ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw")));
    if (!db_.open()) {
        throw JournalError(kindFor(db_.lastError()), reasonFor(db_.lastError()));
    }
    setConnectionPragmas();
    if (mayCreate) {
        run(QStringLiteral("PRAGMA journal_mode = wal"));
        return;
    }
    // Nothing may be written before the file is known to be a journal this program can keep.
    const int version = storedVersion();
    if (version > SchemaVersion) {
        throw JournalError(Kind::NewerVersion,
                           QStringLiteral("журнал создан более новой версией программы (версия журнала %1, "
                                          "эта программа знает версии до %2)")
                               .arg(version)
                               .arg(SchemaVersion));
    }
    run(QStringLiteral("PRAGMA journal_mode = wal"));
}

void JournalConnection::setConnectionPragmas() {
    // A crash or a power cut loses no committed topic; deleted tests leave no readable trace in the file.
    run(QStringLiteral("PRAGMA busy_timeout = 5000"));
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    run(QStringLiteral("PRAGMA synchronous = FULL"));
    run(QStringLiteral("PRAGMA secure_delete = ON"));
}

int JournalConnection::storedVersion() {
    const auto notAJournal = [] {
        return JournalError(Kind::NotAJournal, QStringLiteral("файл поврежден или не является журналом"));
    };
    QSqlQuery tables =
        run(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'journal_schema'"));
    if (!tables.next() || tables.value(0).toInt() != 1) {
        throw notAJournal();
    }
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

int JournalConnection::version() {
    return storedVersion();
}

void JournalConnection::upgrade() {
    if (storedVersion() == SchemaVersion) {
        return;
    }
    inTransaction([&] {
        // Read again under the write lock: another program may have upgraded the file meanwhile.
        const int from = storedVersion();
        for (const Migration& step : migrations()) {
            if (step.version <= from) {
                continue;
            }
            for (const char* statement : step.statements) {
                run(QString::fromLatin1(statement));
            }
        }
        run(QStringLiteral("UPDATE journal_schema SET version = ?"), {SchemaVersion});
    });
}

void JournalConnection::inTransaction(const std::function<void()>& body) {
    run(QStringLiteral("BEGIN IMMEDIATE"));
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
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        ok = query.exec();
    }
    if (!ok) {
        throw JournalError(kindFor(query.lastError()), reasonFor(query.lastError()));
    }
    return query;
}

} // namespace journal
