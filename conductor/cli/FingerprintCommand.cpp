// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "journal/JournalKeys.h"

namespace conductor {

namespace {

// The fingerprint a station is given (its setting journal/fingerprint) so that it writes to this journal's
// key only. The public key is in the clear: no passphrase is asked for, and nothing is written.
class FingerprintCommand : public Command {
public:
    QString name() const override { return QStringLiteral("fingerprint"); }
    QString usage() const override { return QStringLiteral("fingerprint [--journal LOCATION]"); }
    QString summary() const override {
        return QStringLiteral("выводит отпечаток ключа журнала для настройки journal/fingerprint станций; пароль не "
                              "нужен");
    }
    QList<QCommandLineOption> options() const override { return {journalOption()}; }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        console.out((journal::journalFingerprint(journalLocation(parsed)) + QLatin1Char('\n')).toStdString());
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeFingerprintCommand() {
    return std::make_unique<FingerprintCommand>();
}

} // namespace conductor
