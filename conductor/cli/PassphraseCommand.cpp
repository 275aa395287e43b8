// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "journal/JournalMaintenance.h"

namespace conductor {

namespace {

// Changes a journal's passphrase in two stages. The journal is first opened read-only with the
// current passphrase, and the reader is dropped at once; only then is the new passphrase collected
// and passed with the current one to journal::changePassphrase. An exception from any of these
// steps leaves run before the message of success is printed.
class PassphraseCommand : public Command {
public:
    QString name() const override { return QStringLiteral("passphrase"); }
    QString usage() const override { return QStringLiteral("passphrase [--journal LOCATION] [--passphrase-stdin]"); }
    QString summary() const override {
        return QStringLiteral("меняет пароль журнала: спрашивает текущий, затем новый дважды; с --passphrase-stdin "
                              "берет две строки, текущий и новый");
    }
    QList<QCommandLineOption> options() const override { return {journalOption(), passphraseStdinOption()}; }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const journal::JournalLocation location = journalLocation(parsed);
        checkPassphraseSource(parsed, console);
        // Declared outside the callback because the callback returns a reference to it, and
        // because changePassphrase needs the same passphrase once the reader is gone.
        journal::SecretPassphrase current;
        // The current passphrase is tried before the new one is asked for, and the file is known to be a journal
        // before the current one is.
        journal::JournalReader::open(
            location,
            [&]() -> const journal::SecretPassphrase& {
                current = givenPassphrase(parsed, console, QStringLiteral("Текущий пароль журнала: "));
                return current;
            },
            journal::ReadAccess::ReadOnly)
            .reset();
        // newPassphrase is evaluated as an argument, so if it throws, the change never starts.
        journal::changePassphrase(location, current, newPassphrase(parsed, console));
        console.error(QStringLiteral("пароль журнала изменен"));
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makePassphraseCommand() {
    return std::make_unique<PassphraseCommand>();
}

} // namespace conductor
