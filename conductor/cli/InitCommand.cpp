// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"
#include "journal/ServerRoles.h"

#include <optional>

namespace conductor {

namespace {

// Creates a journal in a file or in an empty server database, and settles the three database roles
// that a server's journal needs. The options first become a location and, for a server, a checked
// set of role names; a wrong choice ends there, before a passphrase is asked for. A file's journal
// is then made with the passphrase alone, while a server's yields SQL statements that are either
// carried out or printed as a script for an administrator. With --roles-only the creation and the
// passphrase are skipped and just the role step runs on a journal that exists.
const QString CreateRoles = QStringLiteral("create-roles");
const QString StationRole = QStringLiteral("station-role");
const QString ConductorRole = QStringLiteral("conductor-role");
const QString WebRole = QStringLiteral("web-role");
const QString RolesOnly = QStringLiteral("roles-only");

// The roles of a journal on a server, named by the options or after its database; nothing for a file, which has
// no roles. A name that cannot be a role's is a UsageProblem, told before the passphrase is asked for.
std::optional<journal::ServerRoles> rolesOf(const journal::JournalLocation& location,
                                            const QCommandLineParser& parsed) {
    const std::optional<journal::ServerAddress>& address = location.serverAddress();
    // No server address means the journal is a file. An option about roles is then refused rather
    // than ignored, and the message names the first one set in the order of this list.
    if (!address) {
        for (const QString& option : {CreateRoles, StationRole, ConductorRole, WebRole, RolesOnly}) {
            if (parsed.isSet(option)) {
                throw UsageProblem(
                    QStringLiteral("--%1: роли бывают только у журнала на сервере, у файла журнала их нет")
                        .arg(option));
            }
        }
        return std::nullopt;
    }
    // The names made from the database's name are the starting point, and each option replaces its
    // own name alone. With --station-role desk the conductor's and the web server's names still
    // follow the database.
    journal::ServerRoles roles = journal::rolesNamedAfter(address->database);
    if (parsed.isSet(StationRole)) {
        roles.station = parsed.value(StationRole);
    }
    if (parsed.isSet(ConductorRole)) {
        roles.conductor = parsed.value(ConductorRole);
    }
    if (parsed.isSet(WebRole)) {
        roles.web = parsed.value(WebRole);
    }
    // The check runs on the final names, derived ones included, since a database's name may give a
    // role name that is refused. That is why the message points to the three options even when
    // none was given.
    for (const QString& name : {roles.station, roles.conductor, roles.web}) {
        const QString problem = journal::roleNameProblem(name);
        if (!problem.isEmpty()) {
            throw UsageProblem(problem + QStringLiteral("; задайте имена ролей параметрами --station-role, "
                                                        "--conductor-role и --web-role"));
        }
    }
    // Each role gets its own rights, so two users may not share one. All three pairs are compared,
    // because an option can also repeat a derived name.
    if (roles.station == roles.conductor || roles.station == roles.web || roles.conductor == roles.web) {
        throw UsageProblem(QStringLiteral("у станций, у ведущего и у веб-сервера должны быть разные роли"));
    }
    return roles;
}

// The statements as a script for the server's administrator, who runs it in the journal's database.
std::string rolesScript(const journal::ServerRoles& roles, const QString& database, const QStringList& statements) {
    // The four values go into one arg() call, which fills the markers in a single pass, so a
    // percent sign inside a name is not taken for a marker. Each line of this heading begins with
    // two dashes, which SQL reads as a comment.
    QString script = QStringLiteral("-- Роли журнала: станций — %1, ведущего — %2, веб-сервера — %3.\n"
                                    "-- Выполняет администратор сервера в базе данных журнала: psql -d %4 -f файл\n"
                                    "-- Пароли ролям задайте сами (ALTER ROLE %1 PASSWORD '…';) и запишите их в "
                                    "~/.pgpass станций, ведущего и веб-сервера.\n")
                         .arg(roles.station, roles.conductor, roles.web, database);
    for (const QString& statement : statements) {
        // The statements arrive without an ending, so the semicolon that psql needs between them
        // is added here.
        script += statement + QStringLiteral(";\n");
    }
    return script.toStdString();
}

// The command keeps no fields: what one step settles is passed to the next as arguments, and run()
// is the place that fixes their order.
class InitCommand : public Command {
public:
    QString name() const override { return QStringLiteral("init"); }
    QString usage() const override {
        return QStringLiteral("init [--journal LOCATION] [--passphrase-stdin] [--create-roles] [--roles-only] "
                              "[--station-role NAME] [--conductor-role NAME] [--web-role NAME]");
    }
    QString summary() const override {
        return QStringLiteral(
            "создает журнал и его ключи в новом файле или в пустой базе данных на сервере; существующий журнал "
            "не трогает; для журнала на сервере печатает команды SQL, дающие права ролям станций, ведущего и "
            "веб-сервера; с --roles-only только они, для журнала, который уже есть на сервере");
    }
    QList<QCommandLineOption> options() const override {
        // The two options without a value name are plain switches, asked for with isSet(); the
        // three role options carry a NAME and are read with value().
        return {journalOption(),
                passphraseStdinOption(),
                QCommandLineOption(CreateRoles,
                                   QStringLiteral("init: создать роли станций, ведущего и веб-сервера и дать им права "
                                                  "вместе с журналом на сервере, а не печатать команды SQL (нужен "
                                                  "администратор сервера).")),
                QCommandLineOption(RolesOnly,
                                   QStringLiteral("init: журнал на сервере уже есть, его не создавать: только "
                                                  "напечатать (с --create-roles — выполнить) команды SQL, дающие "
                                                  "права ролям; так журнал, созданный раньше, получает роль "
                                                  "веб-сервера.")),
                QCommandLineOption(StationRole,
                                   QStringLiteral("init: роль станций на сервере (по умолчанию БАЗА_station)."),
                                   QStringLiteral("NAME")),
                QCommandLineOption(ConductorRole,
                                   QStringLiteral("init: роль ведущего на сервере (по умолчанию БАЗА_conductor)."),
                                   QStringLiteral("NAME")),
                QCommandLineOption(WebRole,
                                   QStringLiteral("init: роль веб-сервера VELTWeb на сервере (по умолчанию "
                                                  "БАЗА_web)."),
                                   QStringLiteral("NAME"))};
    }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const journal::JournalLocation location = journalLocation(parsed);
        // This comes ahead of every step that touches the journal or asks for something, so a bad
        // role name costs the user nothing.
        const std::optional<journal::ServerRoles> roles = rolesOf(location, parsed);
        const journal::RoleSetup setup =
            parsed.isSet(CreateRoles) ? journal::RoleSetup::Create : journal::RoleSetup::Print;
        // This branch stands before refuseTakenLocation(), because here the journal is expected to
        // exist and that check is meant for a new one.
        if (parsed.isSet(RolesOnly)) {
            // Reading *roles is sound here: for a file, rolesOf() has already thrown because
            // --roles-only was set. The statements are obtained as an argument, so if that step
            // throws, nothing is told about roles.
            tellRoles(*roles, setup, journal::serverJournalRoles(location, *roles, setup), location, console,
                      QStringLiteral(" --roles-only"));
            return Success;
        }
        // A file is refused before the passphrase is asked for; a server's database is looked at on creation.
        journal::refuseTakenLocation(location);
        // Empty roles stand for a file journal, which is finished once it has been created; there
        // is no SQL to run or print.
        if (!roles) {
            journal::createJournal(location, newPassphrase(parsed, console));
            console.error(QStringLiteral("журнал создан: %1").arg(location.shown()));
            return Success;
        }
        // The passphrase is an argument of the call, so it has been read, repeated and checked
        // before the creation begins.
        const QStringList statements =
            journal::createServerJournal(location, newPassphrase(parsed, console), *roles, setup);
        console.error(QStringLiteral("журнал создан: %1").arg(location.shown()));
        tellRoles(*roles, setup, statements, location, console, {});
        return Success;
    }

private:
    // Both ways into the role step end here. The statements are used when setup is Print; with
    // Create they were already carried out and just the names are told. The again text is added to
    // the suggested command, so after --roles-only it reads "--create-roles --roles-only".
    static void tellRoles(const journal::ServerRoles& roles, journal::RoleSetup setup, const QStringList& statements,
                          const journal::JournalLocation& location, Console& console, const QString& again) {
        if (setup == journal::RoleSetup::Create) {
            console.error(QStringLiteral("роли созданы: станций — %1, ведущего — %2, веб-сервера — %3; задайте им "
                                         "пароли (ALTER ROLE … PASSWORD) и запишите их в ~/.pgpass станций, ведущего "
                                         "и веб-сервера")
                              .arg(roles.station, roles.conductor, roles.web));
        } else {
            // The script alone goes to console.out and the remarks go to console.error, which
            // keeps the script usable as a file for psql. The address is present because run()
            // gets here with a server's location.
            console.out(rolesScript(roles, location.serverAddress()->database, statements));
            console.error(QStringLiteral("роли не созданы: команды SQL выше выполняет администратор сервера в базе "
                                         "данных журнала, или он же запускает init с --create-roles%1")
                              .arg(again));
        }
    }
};

} // namespace

std::unique_ptr<Command> makeInitCommand() {
    return std::make_unique<InitCommand>();
}

} // namespace conductor
