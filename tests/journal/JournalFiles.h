// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real journals for the tests of the journal and of VELTJournal, in a file in a temporary folder or in a
// database of its own on a real PostgreSQL server: made with the real code (the key derivation at its
// smallest cost, so that many journals are cheap), filled through the station's writer, and looked at with
// plain SQL.
//
// The server is the one BELBIN_TEST_POSTGRES names (postgresql://user@host:port/, a database name is
// appended). Without it the server's cases are skipped, unless BELBIN_REQUIRE_POSTGRES=1 says that this run
// must have one (as CI does), and then they fail.

#include "journal/JournalDatabase.h"
#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"
#include "journal/Payload.h"
#include "journal/StationJournal.h"
#include "tests/journal/JournalFixtures.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Readable failure messages for QString values.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace journal {

// What keeps a test's journal: an SQLite file, or a database on the test server.
enum class Engine { Sqlite, Postgres };

inline void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::Postgres ? "Postgres" : "Sqlite");
}

} // namespace journal

namespace journal::testing {

inline QString testServer() {
    return qEnvironmentVariable("BELBIN_TEST_POSTGRES");
}

inline bool serverRequired() {
    return qEnvironmentVariable("BELBIN_REQUIRE_POSTGRES") == QStringLiteral("1");
}

// A plain connection for looking at or changing a journal the way another program would: a file, or a
// database on the server.
class RawFile {
public:
    explicit RawFile(const QString& location) : name_(QStringLiteral("raw-") + QUuid::createUuid().toString()) {
        if (const std::optional<ServerAddress> address = JournalLocation(location).serverAddress()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
            db.setHostName(address->host);
            db.setPort(address->port);
            db.setUserName(address->user);
            db.setDatabaseName(address->database);
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(location);
        EXPECT_TRUE(db.open());
    }
    ~RawFile() {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery query(QSqlDatabase::database(name_));
        if (values.isEmpty()) {
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
            return;
        }
        ASSERT_TRUE(query.prepare(sql)) << sql.toStdString();
        for (const QVariant& value : values)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }
    // Every row of the query, each as its values' texts and bytes one after another.
    QByteArray rows(const QString& sql) {
        QSqlQuery query(QSqlDatabase::database(name_));
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        QByteArray bytes;
        while (query.next()) {
            for (int i = 0; i < query.record().count(); ++i)
                bytes += query.value(i).toByteArray() + '|';
            bytes += '\n';
        }
        return bytes;
    }
    QVariant value(const QString& sql) {
        QSqlQuery query(QSqlDatabase::database(name_));
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }

private:
    QString name_;
};

class JournalFolder {
public:
    JournalFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString path(const QString& name = QStringLiteral("journal.sqlite")) const { return dir_.filePath(name); }
    QString make(const QString& name = QStringLiteral("journal.sqlite")) const {
        createJournal(path(name), journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
        return path(name);
    }

private:
    QTemporaryDir dir_;
};

// A database of its own on the test server, dropped with whatever is in it at the end.
class ServerDatabase {
public:
    ServerDatabase() : name_(QStringLiteral("belbin_") + QUuid::createUuid().toString(QUuid::Id128).left(16)) {
        RawFile(maintenance()).exec(QStringLiteral("CREATE DATABASE %1").arg(name_));
    }
    ~ServerDatabase() {
        RawFile(maintenance()).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    QString location() const { return testServer() + name_; }
    static QString maintenance() { return testServer() + QStringLiteral("postgres"); }

private:
    QString name_;
};

inline const char* engineName(Engine engine) {
    return engine == Engine::Postgres ? "Postgres" : "Sqlite";
}

// Where one test keeps its journal: a file in a temporary folder, or a new database on the test server.
// Files the test writes besides (exports, outboxes) go into the folder in both cases.
class JournalPlace {
public:
    explicit JournalPlace(Engine engine) : engine_(engine) {
        if (engine == Engine::Postgres) {
            database_.emplace();
        }
    }
    Engine engine() const { return engine_; }
    QString location() const { return database_ ? database_->location() : folder_.path(); }
    QString make() const {
        createJournal(location(), journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
        return location();
    }
    QString file(const QString& name) const { return folder_.path(name); }
    // Whatever the journal holds: the file's bytes, or every row of the server's tables.
    QByteArray stored() const {
        if (!database_) {
            QByteArray bytes;
            for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
                QFile file(location() + suffix);
                if (file.open(QIODevice::ReadOnly))
                    bytes += file.readAll();
            }
            return bytes;
        }
        RawFile raw(location());
        QByteArray bytes;
        for (const char* table : {"journal_schema", "journal_keys", "tests", "topics"})
            bytes += raw.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        return bytes;
    }
    QByteArray digest() const { return QCryptographicHash::hash(stored(), QCryptographicHash::Sha256); }
    OutboxSettings outbox() const {
        OutboxSettings settings;
        settings.path = folder_.path(QStringLiteral("outbox.sqlite"));
        settings.firstRetry = std::chrono::milliseconds(100);
        settings.longestRetry = std::chrono::milliseconds(500);
        return settings;
    }

private:
    Engine engine_;
    JournalFolder folder_;
    std::optional<ServerDatabase> database_;
};

// Without a server, skips the test, or fails it when the run must have one; either way its body is
// not run.
inline bool haveTestServer() {
    if (!testServer().isEmpty()) {
        return true;
    }
    if (serverRequired()) {
        GTEST_MESSAGE_("BELBIN_REQUIRE_POSTGRES=1 but BELBIN_TEST_POSTGRES is not set",
                       ::testing::TestPartResult::kFatalFailure);
    } else {
        GTEST_MESSAGE_("no test server: set BELBIN_TEST_POSTGRES (tests/postgres/with-postgres.sh does)",
                       ::testing::TestPartResult::kSkip);
    }
    return false;
}

// A suite of tests run on both engines. The server's cases are skipped without a test server, or fail
// when the run must have one.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres && !haveTestServer()) {
            return;
        }
        place.emplace(GetParam());
    }
    std::optional<JournalPlace> place;
};

// Tests of what only a journal on a server does.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (haveTestServer()) {
            place.emplace(Engine::Postgres);
        }
    }
    std::optional<JournalPlace> place;
};

inline std::string engineCaseName(const ::testing::TestParamInfo<Engine>& info) {
    return engineName(info.param);
}

#define INSTANTIATE_FOR_BOTH_ENGINES(suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::Values(Engine::Sqlite, Engine::Postgres),                      \
                             journal::testing::engineCaseName)

inline StationInfo station() {
    return {QStringLiteral("station-7"), QStringLiteral("2.01")};
}

// Writes through a writer of its own and waits for the disk; returns the first failure, if any.
inline QString writeTest(const QString& path, const belbin::TestBegun& test, int topics, bool finish,
                         const OutboxSettings& outbox = {}) {
    StationJournal writer(path, station(), outbox);
    writer.testBegun(test);
    for (int topic = 1; topic <= topics; ++topic)
        writer.topicAnswered(answered(topic));
    if (finish)
        writer.testFinished(finished());
    writer.flush();
    return writer.failure();
}

// A journal of an older version (1 or 2), in a file or on the server, made the way the programs of that version
// made it, with their SQL: one whole test "old-test" of code V1 and surname Старова, with its first topic.
inline void makeOlderJournal(const QString& location, int version) {
    const bool server = JournalLocation(location).serverAddress().has_value();
    const auto dialect = [&](const char* statement) {
        return QString::fromLatin1(statement)
            .replace(QStringLiteral("{bytes}"), server ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"))
            .replace(QStringLiteral("{moment}"),
                     server ? QStringLiteral("TEXT COLLATE \"C\"") : QStringLiteral("TEXT"));
    };
    RawFile raw(location);
    for (const char* statement : {
             "CREATE TABLE journal_schema (version INTEGER NOT NULL)",
             "CREATE TABLE journal_keys (id INTEGER PRIMARY KEY CHECK (id = 1), public_key {bytes} NOT NULL, "
             "encrypted_secret_key {bytes} NOT NULL, nonce {bytes} NOT NULL, salt {bytes} NOT NULL, opslimit INTEGER "
             "NOT NULL, memlimit INTEGER NOT NULL, created_at TEXT NOT NULL)",
             "CREATE TABLE tests (id TEXT PRIMARY KEY, station TEXT NOT NULL, program_version TEXT NOT NULL, "
             "date_text TEXT NOT NULL, start_text TEXT NOT NULL, started_at {moment} NOT NULL, sealed_key {bytes} NOT "
             "NULL, code {bytes} NOT NULL, surname {bytes}, end_text TEXT, finished_at {moment}, duration_s INTEGER, "
             "totals {bytes}, complete INTEGER NOT NULL DEFAULT 0 CHECK (complete IN (0, 1)))",
             "CREATE TABLE topics (test_id TEXT NOT NULL REFERENCES tests(id) ON DELETE CASCADE, topic INTEGER "
             "NOT NULL CHECK (topic BETWEEN 1 AND 7), answered_at {moment} NOT NULL, answers {bytes} NOT NULL, "
             "PRIMARY KEY (test_id, topic))",
         }) {
        raw.exec(dialect(statement));
    }
    if (version >= 2) {
        raw.exec(QStringLiteral("CREATE INDEX tests_by_start ON tests (started_at, id)"));
    }
    raw.exec(QStringLiteral("INSERT INTO journal_schema (version) VALUES (?)"), {version});
    const StoredKeys keys = keysOrThrow(makeKeys(journal::SecretPassphrase(Passphrase), PwhashLimits::minimal()));
    raw.exec(QStringLiteral("INSERT INTO journal_keys VALUES (1, ?, ?, ?, ?, ?, ?, '2024-01-01T00:00:00+03:00')"),
             {keys.publicKey, keys.encryptedSecretKey, keys.nonce, keys.salt,
              QVariant::fromValue<qulonglong>(keys.limits.opslimit),
              QVariant::fromValue<qulonglong>(keys.limits.memlimit)});
    const SecretBytes testKey = makeTestKey();
    raw.exec(QStringLiteral("INSERT INTO tests VALUES ('old-test', 'old-station', '2.00', '01.02.2024', '8:00:00', "
                            "'2024-02-01T08:00:00.000+03:00', ?, ?, ?, '8:20:00', '2024-02-01T08:20:00.000+03:00', "
                            "1200, ?, 1)"),
             {sealTestKey(testKey, keys.publicKey), encryptValue("V1", testKey), encryptValue("Старова", testKey),
              encryptValue(encodeTotals({9, 9, 9, 9, 9, 9, 8, 8}), testKey)});
    raw.exec(QStringLiteral("INSERT INTO topics VALUES ('old-test', 1, '2024-02-01T08:03:00.000+03:00', ?)"),
             {encryptValue(encodeAnswers(answered(1).points, answered(1).struck), testKey)});
}

} // namespace journal::testing
