// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who may do what in a journal on a server. The stations share a role of their own that adds tests and their
// steps and reads the journal's public key, and nothing else of its keys: no station then holds what a guess at
// the conductor's passphrase is checked by (the encrypted secret key, its nonce and salt). It changes nothing of
// a test but the end of one not yet complete, and deletes nothing. The web server, a station too, has a role of
// its own with what a station may do and what its sessions need besides: it reads back its tests' start and
// answers, sealed, keeps its sessions in the invitations not yet done or withdrawn, and numbers its steps in the
// journal; it reads no surname, no code of a test and no invitation's sealed key, and deletes nothing. The
// conductor's role owns the journal's tables. The statements that say so are printed for the server's
// administrator, or run when the journal is made, or later for a journal made before one of its roles was.

#include "journal/Crypto.h"
#include "journal/JournalLocation.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace journal {

struct ServerRoles {
    QString station;
    QString conductor;
    QString web;
};

// The roles named after the journal's database: belbin_station, belbin_conductor and belbin_web for the database
// belbin.
ServerRoles rolesNamedAfter(const QString& database);

// Why name cannot be a journal's role, in Russian; empty when it can. A role's name is of lower-case Latin
// letters, digits and _, begins with a letter or _, and has at most 63 characters: SQL, ~/.pgpass and an
// address then take it as it is.
QString roleNameProblem(const QString& name);

// The statements, run connected to the journal's database, that make each role where no role of its name is
// (one that may log in, without a password), and give the roles their rights on the journal's tables in schema,
// and no more. Run again, they leave the same rights.
QStringList roleStatements(const ServerRoles& roles, const QString& database, const QString& schema);

// The rows the writers of tests (the station's and the web server's roles, as a policy's TO names them) may
// change, beyond the columns: the end of a test not yet complete, which then completes it only with its seven
// topics. The table's owner, the conductor's role, is bound by no policy.
QStringList stationPolicies(const QString& writers, const QString& tests, const QString& topics);

// The invitations the web server's role may change: only those going on, never into withdrawn ones, and none once
// done or withdrawn.
QStringList invitationPolicies(const QString& web, const QString& invitations);

// What giving a journal its roles adds to its schema, as its check expects it (for whom each policy is does not
// count there), the newest first: today's roles', then those of the roles given before the web server had one of
// its own, which a journal keeps until its administrator gives it today's.
std::vector<QStringList> roleObjectsByAge();

// Whether the journal is made with its roles, or only the statements are given back for the administrator.
enum class RoleSetup { Print, Create };

// Creates the journal on the server as createJournal does; with Create the roles get their rights in the same
// transaction, so that the journal is made with them or not at all. Returns the statements for the database and
// schema the journal was made in either way.
QStringList createServerJournal(const JournalLocation& location, const SecretPassphrase& passphrase,
                                const ServerRoles& roles, RoleSetup setup,
                                PwhashLimits limits = PwhashLimits::moderate());

// For a journal already on the server, of this program's version: the same statements for its database and
// schema, run with Create in one transaction (all of them or none). A journal made before a role was gets it so.
QStringList serverJournalRoles(const JournalLocation& location, const ServerRoles& roles, RoleSetup setup);

} // namespace journal
