// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/TestRemoval.h"
#include "conductor/core/CountTexts.h"
#include "conductor/core/StillRunning.h"
#include "journal/JournalMaintenance.h"

namespace conductor {

namespace {

// Deletes the tests with the given ids from the journal. The class keeps no state: it supplies the
// verb's texts, a note on the tests about to go and the deletion itself, while the options and the
// run come from TestRemoval.
class DeleteCommand : public TestRemoval {
public:
    QString name() const override { return QStringLiteral("delete"); }
    QString usage() const override {
        return QStringLiteral("delete (--id ID)... [--yes] [--journal LOCATION] [--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral("удаляет тесты из журнала вместе с ответами, безвозвратно; на терминале сначала "
                              "спрашивает подтверждение");
    }

protected:
    QString question(int count) const override { return QString::fromStdString(deletionQuestion(count)); }
    QString declined() const override { return QStringLiteral("тесты не удалены"); }
    // Looks each id up and passes over those the journal has no test for, so the note is based on
    // the tests found, judged by today's date.
    QString warning(journal::JournalReader& reader, const QStringList& ids) const override {
        std::vector<journal::StoredTest> tests;
        for (const QString& id : ids) {
            if (std::optional<journal::StoredTest> test = reader.test(id)) {
                tests.push_back(std::move(*test));
            }
        }
        return stillRunningNote(tests, QDate::currentDate());
    }
    QString remove(journal::JournalReader& reader, const QStringList& ids,
                   const journal::AuditSigner& signer) const override {
        // Works on the reader's location, not on the reader itself. The number told is the one
        // deleteTests returns, not the number of ids given.
        const int deleted = journal::deleteTests(reader.location(), ids, signer);
        return QStringLiteral("удалено: %1").arg(QString::fromStdString(countText(deleted, TestsNominative)));
    }
};

} // namespace

std::unique_ptr<Command> makeDeleteCommand() {
    return std::make_unique<DeleteCommand>();
}

} // namespace conductor
