// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/TestRemoval.h"

#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"

namespace conductor {

QList<QCommandLineOption> TestRemoval::options() const {
    return {
        testIdOption(),
        QCommandLineOption(QStringLiteral("yes"),
                           QStringLiteral("delete, forget-surname: не спрашивать подтверждение; без терминала "
                                          "нужно всегда.")),
        journalOption(),
        passphraseStdinOption(),
    };
}

QString TestRemoval::warning(journal::JournalReader&, const QStringList&) const {
    return {};
}

int TestRemoval::run(const QCommandLineParser& parsed, Console& console) const {
    const QStringList ids = chosenTestIds(parsed);
    const bool asked = !parsed.isSet(QStringLiteral("yes"));
    if (asked && !console.stdinIsTerminal()) {
        throw UsageProblem(
            QStringLiteral("%1 спрашивает подтверждение на терминале; без терминала укажите --yes").arg(name()));
    }
    // The passphrase is the conductor's word that these tests may be changed, and its key signs what the change
    // leaves to be accepted.
    const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
    const QStringList missing = missingTests(*reader, ids);
    if (!missing.isEmpty()) {
        console.error(noSuchTestsText(missing) + QStringLiteral("; ничего не изменено"));
        return NoSuchTest;
    }
    const QString note = warning(*reader, ids);
    if (!note.isEmpty()) {
        console.error(note);
    }
    if (asked && !console.confirm(question(static_cast<int>(ids.size())))) {
        console.error(declined());
        return Success;
    }
    console.error(remove(*reader, ids));
    return Success;
}

} // namespace conductor
