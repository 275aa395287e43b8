// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who may do what in a journal on a server. The stations share a role of their own that adds tests and their
// steps and reads the journal's public key, and nothing else of its keys: no station then holds what a guess at
// the conductor's passphrase is checked by (the encrypted secret key, its nonce and salt). It changes nothing of
// a test but the end of one not yet complete, and deletes nothing. The conductor's role owns the journal's
// tables. The statements that say so are printed for the server's administrator, or run when the journal is made.

#include "journal/Crypto.h"
#include "journal/JournalLocation.h"

#include <QString>
#include <QStringList>

namespace journal {

struct ServerRoles {
    QString station;
    QString conductor;
};

// The roles named after the journal's database: belbin_station and belbin_conductor for the database belbin.
ServerRoles rolesNamedAfter(const QString& database);

// Why name cannot be a journal's role, in Russian; empty when it can. A role's name is of lower-case Latin
// letters, digits and _, begins with a letter or _, and has at most 63 characters: SQL, ~/.pgpass and an
// address then take it as it is.
QString roleNameProblem(const QString& name);

// The statements, run connected to the journal's database, that make each role where no role of its name is
// (one that may log in, without a password), and give the roles their rights on the journal's tables in schema,
// and no more. Run again, they leave the same rights.
QStringList roleStatements(const ServerRoles& roles, const QString& database, const QString& schema);

// The rows the station's role may change, beyond the columns: the end of a test not yet complete, which then
// completes it only with its seven topics. The table's owner, the conductor's role, is bound by no policy.
QStringList stationPolicies(const QString& station, const QString& tests, const QString& topics);

// Whether the journal is made with its roles, or only the statements are given back for the administrator.
enum class RoleSetup { Print, Create };

// Creates the journal on the server as createJournal does; with Create the roles get their rights in the same
// transaction, so that the journal is made with them or not at all. Returns the statements for the database and
// schema the journal was made in either way.
QStringList createServerJournal(const JournalLocation& location, const SecretPassphrase& passphrase,
                                const ServerRoles& roles, RoleSetup setup,
                                PwhashLimits limits = PwhashLimits::moderate());

} // namespace journal
