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

const QString CreateRoles = QStringLiteral("create-roles");
const QString StationRole = QStringLiteral("station-role");
const QString ConductorRole = QStringLiteral("conductor-role");

// The roles of a journal on a server, named by the options or after its database; nothing for a file, which has
// no roles. A name that cannot be a role's is a UsageProblem, told before the passphrase is asked for.
std::optional<journal::ServerRoles> rolesOf(const journal::JournalLocation& location,
                                            const QCommandLineParser& parsed) {
    const std::optional<journal::ServerAddress>& address = location.serverAddress();
    if (!address) {
        for (const QString& option : {CreateRoles, StationRole, ConductorRole}) {
            if (parsed.isSet(option)) {
                throw UsageProblem(
                    QStringLiteral("--%1: роли бывают только у журнала на сервере, у файла журнала их нет")
                        .arg(option));
            }
        }
        return std::nullopt;
    }
    journal::ServerRoles roles = journal::rolesNamedAfter(address->database);
    if (parsed.isSet(StationRole)) {
        roles.station = parsed.value(StationRole);
    }
    if (parsed.isSet(ConductorRole)) {
        roles.conductor = parsed.value(ConductorRole);
    }
    for (const QString& name : {roles.station, roles.conductor}) {
        const QString problem = journal::roleNameProblem(name);
        if (!problem.isEmpty()) {
            throw UsageProblem(problem + QStringLiteral("; задайте имена ролей параметрами --station-role и "
                                                        "--conductor-role"));
        }
    }
    if (roles.station == roles.conductor) {
        throw UsageProblem(QStringLiteral("у станций и у ведущего должны быть разные роли"));
    }
    return roles;
}

// The statements as a script for the server's administrator, who runs it in the journal's database.
std::string rolesScript(const journal::ServerRoles& roles, const QString& database, const QStringList& statements) {
    QString script = QStringLiteral("-- Роли журнала: станций — %1, ведущего — %2.\n"
                                    "-- Выполняет администратор сервера в базе данных журнала: psql -d %3 -f файл\n"
                                    "-- Пароли ролям задайте сами (ALTER ROLE %1 PASSWORD '…';) и запишите их в "
                                    "~/.pgpass станций и ведущего.\n")
                         .arg(roles.station, roles.conductor, database);
    for (const QString& statement : statements) {
        script += statement + QStringLiteral(";\n");
    }
    return script.toStdString();
}

class InitCommand : public Command {
public:
    QString name() const override { return QStringLiteral("init"); }
    QString usage() const override {
        return QStringLiteral("init [--journal LOCATION] [--passphrase-stdin] [--create-roles] [--station-role NAME] "
                              "[--conductor-role NAME]");
    }
    QString summary() const override {
        return QStringLiteral(
            "создает журнал и его ключи в новом файле или в пустой базе данных на сервере; существующий журнал "
            "не трогает; для журнала на сервере печатает команды SQL, дающие права ролям станций и ведущего");
    }
    QList<QCommandLineOption> options() const override {
        return {journalOption(), passphraseStdinOption(),
                QCommandLineOption(CreateRoles,
                                   QStringLiteral("init: создать роли станций и ведущего и дать им права вместе с "
                                                  "журналом на сервере, а не печатать команды SQL (нужен "
                                                  "администратор сервера).")),
                QCommandLineOption(StationRole,
                                   QStringLiteral("init: роль станций на сервере (по умолчанию БАЗА_station)."),
                                   QStringLiteral("NAME")),
                QCommandLineOption(ConductorRole,
                                   QStringLiteral("init: роль ведущего на сервере (по умолчанию БАЗА_conductor)."),
                                   QStringLiteral("NAME"))};
    }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const journal::JournalLocation location = journalLocation(parsed);
        const std::optional<journal::ServerRoles> roles = rolesOf(location, parsed);
        // A file is refused before the passphrase is asked for; a server's database is looked at on creation.
        journal::refuseTakenLocation(location);
        if (!roles) {
            journal::createJournal(location, newPassphrase(parsed, console));
            console.error(QStringLiteral("журнал создан: %1").arg(location.shown()));
            return Success;
        }
        const bool create = parsed.isSet(CreateRoles);
        const QStringList statements =
            journal::createServerJournal(location, newPassphrase(parsed, console), *roles,
                                         create ? journal::RoleSetup::Create : journal::RoleSetup::Print);
        console.error(QStringLiteral("журнал создан: %1").arg(location.shown()));
        if (create) {
            console.error(QStringLiteral("роли созданы: станций — %1, ведущего — %2; задайте им пароли (ALTER ROLE "
                                         "… PASSWORD) и запишите их в ~/.pgpass станций и ведущего")
                              .arg(roles->station, roles->conductor));
        } else {
            console.out(rolesScript(*roles, location.serverAddress()->database, statements));
            console.error(QStringLiteral("роли не созданы: команды SQL выше выполняет администратор сервера в базе "
                                         "данных журнала, или он же запускает init с --create-roles"));
        }
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeInitCommand() {
    return std::make_unique<InitCommand>();
}

} // namespace conductor
