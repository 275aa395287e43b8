// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/cli/Command.h"
#include "journal/AuditLog.h"
#include "journal/JournalLocation.h"
#include "journal/JournalReader.h"

namespace conductor {

// A verb that removes something of the tests given with --id for good: every id is checked against the journal
// before anything changes, and the conductor says yes on the terminal, or beforehand with --yes. Without a
// terminal and without --yes nothing is removed unasked: that is a UsageProblem, told before the passphrase.
class TestRemoval : public Command {
public:
    QList<QCommandLineOption> options() const override;
    int run(const QCommandLineParser& parsed, Console& console) const final;

protected:
    // The question for count tests, without the answers.
    virtual QString question(int count) const = 0;
    // What is told when the conductor said no.
    virtual QString declined() const = 0;
    // What the conductor should know about the tests of ids before they change, told before the question (and
    // with --yes too); empty when nothing.
    virtual QString warning(journal::JournalReader& reader, const QStringList& ids) const;
    // Removes it from the tests of ids in the journal the reader opened, in one transaction with its audit entry
    // signed by signer; returns what is told then.
    virtual QString remove(journal::JournalReader& reader, const QStringList& ids,
                           const journal::AuditSigner& signer) const = 0;
};

} // namespace conductor
