// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"

namespace conductor {

namespace {

class InitCommand : public Command {
public:
    QString name() const override { return QStringLiteral("init"); }
    QString usage() const override { return QStringLiteral("init [--journal LOCATION] [--passphrase-stdin]"); }
    QString summary() const override {
        return QStringLiteral(
            "создает журнал и его ключи в новом файле или в пустой базе данных на сервере; существующий журнал "
            "не трогает");
    }
    QList<QCommandLineOption> options() const override { return {journalOption(), passphraseStdinOption()}; }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const journal::JournalLocation location = journalLocation(parsed);
        // A file is refused before the passphrase is asked for; a server's database is looked at on creation.
        journal::refuseTakenLocation(location);
        journal::createJournal(location, newPassphrase(parsed, console));
        console.error(QStringLiteral("журнал создан: %1").arg(location.shown()));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeInitCommand() {
    return std::make_unique<InitCommand>();
}

} // namespace conductor
