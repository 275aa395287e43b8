// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/TestRemoval.h"
#include "conductor/core/CountTexts.h"
#include "journal/JournalMaintenance.h"

namespace conductor {

namespace {

// Removes the surname from the tests with the given ids. Like the delete verb it fills in the
// texts and the removal step of TestRemoval, which brings the options and the run; it overrides no
// warning.
class ForgetSurnameCommand : public TestRemoval {
public:
    QString name() const override { return QStringLiteral("forget-surname"); }
    QString usage() const override {
        return QStringLiteral("forget-surname (--id ID)... [--yes] [--journal LOCATION] [--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral("удаляет фамилию из тестов безвозвратно, код и ответы остаются; на терминале сначала "
                              "спрашивает подтверждение");
    }

protected:
    QString question(int count) const override { return QString::fromStdString(surnameRemovalQuestion(count)); }
    QString declined() const override { return QStringLiteral("фамилии не удалены"); }
    QString remove(journal::JournalReader& reader, const QStringList& ids,
                   const journal::AuditSigner& signer) const override {
        // Returns how many surnames were removed, which can be fewer than the ids given.
        const int removed = journal::removeSurnames(reader, ids, signer);
        const QString told =
            QStringLiteral("фамилия удалена из %1").arg(QString::fromStdString(countText(removed, TestsGenitive)));
        // With three ids and 2 returned, the message names 2 tests and adds that the others had no
        // surname left; with 3 returned the addition is dropped.
        return removed < ids.size() ? told + QStringLiteral("; у остальных фамилии уже не было") : told;
    }
};

} // namespace

std::unique_ptr<Command> makeForgetSurnameCommand() {
    return std::make_unique<ForgetSurnameCommand>();
}

} // namespace conductor
