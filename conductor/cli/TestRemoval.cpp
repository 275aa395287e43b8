// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/TestRemoval.h"

#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/AuditMemory.h"

#include <optional>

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
    // The passphrase is the conductor's word that these tests may be changed, and gives the key the change is
    // signed with in the audit and what the change leaves to be accepted.
    const std::unique_ptr<journal::JournalReader> reader =
        openJournal(parsed, console, journal::ReadAccess::ChangesWhereAllowed);
    const journal::AuditSigner signer = journal::AuditSigner::of(*reader);
    // An audit that does not hold stays so: the entry written now must not pass for the continuation of the one
    // seen before.
    const QString auditProblem = AuditMemory::check(*reader).problem;
    const QStringList missing = missingTests(*reader, ids);
    if (!missing.isEmpty()) {
        console.error(noSuchTestsText(missing) + QStringLiteral("; ничего не изменено"));
        return NoSuchTest;
    }
    const QString note = warning(*reader, ids);
    if (!note.isEmpty()) {
        console.error(note);
    }
    if (!auditProblem.isEmpty()) {
        console.error(auditProblem);
    }
    if (asked && !console.confirm(question(static_cast<int>(ids.size())))) {
        console.error(declined());
        return Success;
    }
    console.error(remove(*reader, ids, signer));
    if (auditProblem.isEmpty() && signer.lastAppended().entry > 0) {
        AuditMemory::remember(signer.journalId(), signer.lastAppended());
    }
    return Success;
}

} // namespace conductor
