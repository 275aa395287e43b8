// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The test server and a database of its own on it for each test. The server is the one BELBIN_TEST_POSTGRES
// names (postgresql://user@host:port/, a database name is appended). Without it the server's cases are
// skipped, unless BELBIN_REQUIRE_POSTGRES=1 says that this run must have one (as CI does), and then they fail.

#include "tests/support/RawJournal.h"

#include <QString>
#include <QUuid>

namespace journal::testing {

inline QString testServer() {
    return qEnvironmentVariable("BELBIN_TEST_POSTGRES");
}

inline bool serverRequired() {
    return qEnvironmentVariable("BELBIN_REQUIRE_POSTGRES") == QStringLiteral("1");
}

// Why a case on the server cannot run here; nothing when it can. Without a test server the case is skipped, or
// fails when serverRequired() says this run must have one.
inline const char* missingServer() {
    if (!testServer().isEmpty()) {
        return nullptr;
    }
    return serverRequired() ? "BELBIN_REQUIRE_POSTGRES=1 but BELBIN_TEST_POSTGRES is not set"
                            : "no test server: set BELBIN_TEST_POSTGRES (tests/postgres/with-postgres.sh does)";
}

// A database of its own on the test server, dropped with whatever is in it at the end.
class ServerDatabase {
public:
    ServerDatabase() : name_(QStringLiteral("belbin_") + QUuid::createUuid().toString(QUuid::Id128).left(16)) {
        problem_ = RawJournal(maintenance()).run(QStringLiteral("CREATE DATABASE %1").arg(name_));
    }
    ~ServerDatabase() {
        RawJournal(maintenance()).run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    QString location() const { return testServer() + name_; }
    // Why the database could not be made; empty when it was.
    QString problem() const { return problem_; }
    static QString maintenance() { return testServer() + QStringLiteral("postgres"); }

private:
    QString name_;
    QString problem_;
};

} // namespace journal::testing
