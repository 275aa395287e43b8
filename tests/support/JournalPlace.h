// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where one test keeps its journal, on either engine: a file in a temporary folder, or a new database on the test
// server, gone with the place at the end of the test. Files the test writes besides (exports, outboxes) go into
// the folder in both cases. It asserts nothing, so that GoogleTest and Qt Test cases share it.

#include "journal/JournalDatabase.h"
#include "journal/JournalKeys.h"
#include "journal/StationJournal.h"
#include "tests/support/JournalFixtures.h"
#include "tests/support/ServerDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace journal {

// What keeps a test's journal: an SQLite file, or a database on the test server.
enum class Engine { Sqlite, Postgres };

} // namespace journal

namespace journal::testing {

// The engine's name in the names of the cases run on both: ".../Sqlite" and ".../Postgres".
inline const char* engineName(Engine engine) {
    return engine == Engine::Postgres ? "Postgres" : "Sqlite";
}

// An outbox at that path whose retries come quickly, so that the tests need not wait long for the background.
inline OutboxSettings quickOutbox(const QString& path) {
    OutboxSettings settings;
    settings.path = path;
    settings.firstRetry = std::chrono::milliseconds(100);
    settings.longestRetry = std::chrono::milliseconds(500);
    return settings;
}

class JournalPlace {
public:
    explicit JournalPlace(Engine engine) : engine_(engine) {
        if (engine == Engine::Postgres) {
            database_.emplace();
        }
    }
    Engine engine() const { return engine_; }
    // Why the place could not be made (its folder or its database); empty when it was.
    QString problem() const {
        if (!folder_.isValid()) {
            return folder_.errorString();
        }
        return database_ ? database_->problem() : QString();
    }
    QString location() const {
        return database_ ? database_->location() : folder_.filePath(QStringLiteral("journal.sqlite"));
    }
    // A new journal at the location, its key derivation at the smallest cost so that many journals are cheap.
    QString make() const {
        createJournal(location(), journal::SecretPassphrase(Passphrase), PwhashLimits::minimal());
        return location();
    }
    QString file(const QString& name) const { return folder_.filePath(name); }
    QString folder() const { return folder_.path(); }
    // Whatever the journal holds: the file's bytes, or every row of the server's tables.
    QByteArray stored() const {
        if (!database_) {
            return fileBytes(location());
        }
        const RawJournal raw(location());
        QByteArray bytes;
        for (const char* table : {"journal_schema", "journal_keys", "tests", "topics"}) {
            bytes += raw.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        }
        return bytes;
    }
    QByteArray digest() const { return QCryptographicHash::hash(stored(), QCryptographicHash::Sha256); }
    // Quick retries, and an outbox in the folder.
    OutboxSettings outbox() const { return quickOutbox(file(QStringLiteral("outbox.sqlite"))); }

private:
    Engine engine_;
    QTemporaryDir folder_;
    std::optional<ServerDatabase> database_;
};

} // namespace journal::testing
