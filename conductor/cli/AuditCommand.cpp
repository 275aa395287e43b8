// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/AuditMemory.h"

namespace conductor {

namespace {

// The conductor's audit, entry by entry, its chain checked and held against what this program saw of it before.
class AuditCommand : public Command {
public:
    QString name() const override { return QStringLiteral("audit"); }
    QString usage() const override { return QStringLiteral("audit [--journal LOCATION] [--passphrase-stdin]"); }
    QString summary() const override {
        return QStringLiteral("выводит журнал действий проводящего (номер, время, действие, подробности) и "
                              "проверяет его подписи");
    }
    QList<QCommandLineOption> options() const override { return {journalOption(), passphraseStdinOption()}; }

    // Lists first and judges afterwards: the entries are printed even when the check found a
    // problem, so that the conductor can see what is there. Only the entries go to standard
    // output; the remarks go to standard error.
    int run(const QCommandLineParser& parsed, Console& console) const override {
        const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
        const journal::AuditReading reading = AuditMemory::check(*reader);
        for (const journal::AuditEntry& entry : reading.entries) {
            // The number is filled in first, and the three texts then in a single call. That call
            // replaces its markers in one pass, so a "%1" inside the details stays as text;
            // chained calls would take it for a marker.
            const QString line = QStringLiteral("%1\t%2\t%3\t%4\n")
                                     .arg(entry.entry)
                                     .arg(entry.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                          auditActionName(entry.action), entry.details);
            console.out(line.toStdString());
        }
        // The problem decides the exit code, so a script can notice it without reading the
        // message.
        if (!reading.intact()) {
            console.error(reading.problem);
            return FailedTests;
        }
        // Two reasons for an empty listing are told apart: a journal from before the audit
        // existed, and an audit without entries. Neither is a failure, and both end in Success.
        if (reader->schemaVersion() < journal::FirstSignedVersion) {
            console.error(QStringLiteral("журнал старой версии, журнала действий в нем еще нет: его начнет "
                                         "обновление, когда журнал откроет окно или команда, которая его меняет"));
        } else if (reading.entries.empty()) {
            console.error(QStringLiteral("в журнале действий нет записей"));
        }
        return Success;
    }
};

} // namespace

std::unique_ptr<Command> makeAuditCommand() {
    return std::make_unique<AuditCommand>();
}

} // namespace conductor
