// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/OutputFile.h"
#include "journal/JournalBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

namespace conductor {

namespace {

// Copies the journal into a temporary folder and only then moves the copy to its final name. It
// never calls openJournal, so it asks for no passphrase and needs no terminal.
class BackupCommand : public Command {
public:
    QString name() const override { return QStringLiteral("backup"); }
    QString usage() const override { return QStringLiteral("backup --output FILE [--journal LOCATION]"); }
    QString summary() const override {
        return QStringLiteral("записывает копию журнала в новый файл журнала, пока станции пишут; пароль не нужен, "
                              "значения в копии зашифрованы, как в журнале; журнал на сервере копируется в файл");
    }
    QList<QCommandLineOption> options() const override {
        return {
            QCommandLineOption(QStringLiteral("output"), QStringLiteral("Файл, в который записать."),
                               QStringLiteral("FILE")),
            journalOption(),
        };
    }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const journal::JournalLocation location = journalLocation(parsed);
        const QString output = checkedOutput(parsed);
        // exists follows a link and says no when the link's target is missing; isSymLink catches
        // that case, so a dangling link also counts as taken.
        if (QFileInfo::exists(output) || QFileInfo(output).isSymLink()) {
            console.error(alreadyThere(output));
            return JournalExists;
        }
        // Made in a folder of its own beside the output, so that a failed copy leaves nothing under the name.
        const QFileInfo target(output);
        // Cleared so that a number left by an earlier call is not reported as the cause.
        errno = 0;
        // For "copy.db" the folder is ".copy.db." and six random characters. Lying beside the
        // output, it is on the same file system, so the final step can be a rename. Its destructor
        // removes it on every way out, also when copyJournal throws.
        const QTemporaryDir staging(
            target.absoluteDir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
        if (!staging.isValid()) {
            return exitCodeOfOutput(outputWriteFailed(output, errno, staging.errorString()), console);
        }
        const QString copy = staging.filePath(target.fileName());
        journal::copyJournal(location, copy);
        // Never over a file that has appeared under the name meanwhile.
        QFile copied(copy);
        errno = 0;
        // QFile's rename refuses an existing target instead of replacing it. Whether something is
        // there now then tells a name taken during the copying from a failure to write.
        if (!copied.rename(output)) {
            if (QFileInfo::exists(output)) {
                console.error(alreadyThere(output));
                return JournalExists;
            }
            return exitCodeOfOutput(outputWriteFailed(output, errno, copied.errorString()), console);
        }
        // Goes to standard error like the other messages, leaving standard output empty.
        console.error(QStringLiteral("копия журнала записана: %1").arg(QDir::toNativeSeparators(output)));
        return Success;
    }

private:
    // Shared by the check before the copying and the one after a refused rename, so both cases
    // read the same to the user.
    static QString alreadyThere(const QString& output) {
        return QStringLiteral("«%1» уже есть; копия журнала не заменяет файл: укажите новое имя или удалите "
                              "старую копию")
            .arg(QDir::toNativeSeparators(output));
    }
};

} // namespace

std::unique_ptr<Command> makeBackupCommand() {
    return std::make_unique<BackupCommand>();
}

} // namespace conductor
