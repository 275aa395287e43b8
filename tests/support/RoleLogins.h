// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The roles of a journal's database on the test server, and the journal reached as one of them: the test server
// lets any role in without a password. Roles belong to the whole server; these are dropped when this goes, which
// must be after their database is gone (a role with rights in a database cannot be dropped).

#include "journal/JournalLocation.h"
#include "tests/support/ServerDatabase.h"

#include <QString>
#include <QStringList>

namespace journal::testing {

class RoleLogins {
public:
    explicit RoleLogins(const QString& location) : address_(*JournalLocation(location).serverAddress()) {}
    ~RoleLogins() {
        const RawJournal server(ServerDatabase::maintenance());
        for (const QString& role : names_) {
            server.run(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        }
    }
    RoleLogins(const RoleLogins&) = delete;
    RoleLogins& operator=(const RoleLogins&) = delete;

    const QString& database() const { return address_.database; }
    // The database's name with suffix ("_station"), a role to be dropped at the end.
    QString role(const char* suffix) {
        names_ << address_.database + QLatin1String(suffix);
        return names_.back();
    }
    // The journal's database reached as role.
    QString as(const QString& role) const {
        return QStringLiteral("postgresql://%1@%2:%3/%4")
            .arg(role, address_.host)
            .arg(address_.port)
            .arg(address_.database);
    }
    // How many of the roles are on the server.
    int there() const {
        return RawJournal(ServerDatabase::maintenance())
            .value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname IN ('%1')")
                       .arg(names_.join(QStringLiteral("', '"))))
            .toInt();
    }

private:
    ServerAddress address_;
    QStringList names_;
};

} // namespace journal::testing
