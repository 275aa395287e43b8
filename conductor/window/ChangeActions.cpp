// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/ChangeActions.h"

#include "conductor/core/CountTexts.h"
#include "conductor/core/StillRunning.h"
#include "conductor/core/TestsFromFile.h"
#include "conductor/window/NewPassphraseDialog.h"
#include "conductor/window/OpenJournal.h"
#include "journal/JournalError.h"

#include <QDate>
#include <QInputDialog>

namespace conductor {

// Carries out the changes a conductor makes to the journal, on the tests selected at that moment
// or on a chosen file. Each method returns at once without a journal, and those that work on tests
// also when none is selected. The work is handed as a lambda to ActionSteps::run, which calls it
// before returning, so capturing locals by reference holds. The passphrase change alone goes round
// run, because its dialog may try several times before it closes.
ChangeActions::ChangeActions(ActionSteps steps, TestSelection selection, QObject* parent)
    : QObject(parent), steps_(steps), selection_(selection) {}

void ChangeActions::deleteSelected() {
    // Taken once, before the question opens, so the number asked about and the tests deleted come
    // from the same list.
    const QStringList ids = selection_.selectedIds();
    if (!journal_ || ids.isEmpty()) {
        return;
    }
    QString question = QString::fromStdString(deletionQuestion(static_cast<int>(ids.size())));
    // The note goes into the same question after a blank line; an empty one leaves the question as
    // it was.
    if (const QString note = stillRunningNote(selection_.selectedTests(), QDate::currentDate()); !note.isEmpty()) {
        question += QStringLiteral("\n\n") + note;
    }
    steps_.run(
        {ActionSteps::Question{QStringLiteral("Удаление тестов"), question}, QStringLiteral("Тесты не удалены")}, [&] {
            // The count reported is the one the journal returns, not the number of ids asked for.
            const int deleted = journal_->deleteTests(ids);
            return QStringLiteral("Удалено: %1").arg(QString::fromStdString(countText(deleted, TestsNominative)));
        });
}

void ChangeActions::removeSurnames() {
    const QStringList ids = selection_.selectedIds();
    if (!journal_ || ids.isEmpty()) {
        return;
    }
    steps_.run({ActionSteps::Question{QStringLiteral("Удаление фамилии"),
                                      QString::fromStdString(surnameRemovalQuestion(static_cast<int>(ids.size())))},
                QStringLiteral("Фамилия не удалена")},
               [&] {
                   journal_->removeSurnames(ids);
                   // An empty text makes run() leave the status line alone, so success here is
                   // silent.
                   return QString();
               });
}

void ChangeActions::assignTeam() {
    const QStringList ids = selection_.selectedIds();
    if (!journal_ || ids.isEmpty()) {
        return;
    }
    const QSet<QString> teams = selection_.selectedTeams();
    QInputDialog dialog(steps_.window());
    dialog.setObjectName(QStringLiteral("teamNameDialog"));
    dialog.setWindowTitle(QStringLiteral("Назначить команду"));
    dialog.setLabelText(QStringLiteral("Команда для %1 (пустое название убирает тесты из команды):")
                            .arg(QString::fromStdString(countText(static_cast<int>(ids.size()), TestsGenitive))));
    dialog.setComboBoxItems(selection_.teamNames());
    dialog.setComboBoxEditable(true);
    // A name is filled in only when the selection has exactly one team; with two different teams
    // the field starts empty, so neither is suggested for all the tests.
    dialog.setTextValue(teams.size() == 1 ? *teams.begin() : QString());
    dialog.setOkButtonText(QStringLiteral("Назначить"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // No question is passed, since accepting the dialog was the confirmation. The dialog is still
    // alive here, so the lambda can read its text.
    steps_.run({std::nullopt, QStringLiteral("Команда не назначена")}, [&] {
        journal_->assignTeam(ids, dialog.textValue());
        // Serves the message only: simplified() trims the ends and joins inner runs of spaces, so
        // "  Альфа   1 " is reported as «Альфа 1», and spaces alone get the wording for removal
        // from a team.
        const QString name = dialog.textValue().simplified();
        return name.isEmpty() ? QStringLiteral("Тесты убраны из команды.")
                              : QStringLiteral("Команда «%1» назначена.").arg(name);
    });
}

void ChangeActions::importTests() {
    if (!journal_) {
        return;
    }
    const QString path =
        files_.openFile(steps_.window(), QStringLiteral("Импорт тестов из CSV"), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    // Filled inside the lambda and kept outside it, because the message box after run() shows the
    // same text as the status line.
    QString summary;
    const bool imported =
        steps_.run({std::nullopt, QStringLiteral("Тесты не импортированы")}, [&]() -> ActionSteps::Outcome {
            // The whole file is read before the journal is touched: a refusal returns here as a
            // failure value, so importTests() is not reached and nothing of that file goes in. The
            // lambda's return type is spelled out because its two returns have different types.
            const TestsFileReading read = readTestsFile(path);
            if (const auto* refusal = std::get_if<TestsFileRefusal>(&read)) {
                return ActionSteps::Outcome::failed(refusal->message);
            }
            summary = importSummary(journal_->importTests(std::get<std::vector<journal::ImportedTestSteps>>(read)));
            return summary;
        });
    if (imported) {
        QMessageBox::information(steps_.window(), QStringLiteral("Импорт тестов"), summary + QLatin1Char('.'));
    }
}

void ChangeActions::changePassphrase() {
    if (!journal_) {
        return;
    }
    // The dialog makes the change, once for every current passphrase tried.
    const auto change = [this](const journal::SecretPassphrase& current, const journal::SecretPassphrase& replacement,
                               QString& failure) {
        // Turns the exception into an answer the dialog can act on. A wrong current passphrase is
        // told apart from the other journal errors and leaves failure unset; the others put their
        // reason there, to be shown once the dialog has closed.
        try {
            const BusyCursor busy;
            journal_->changePassphrase(current, replacement);
            return NewPassphraseDialog::Outcome::Changed;
        } catch (const journal::JournalError& error) {
            if (error.kind() == journal::JournalError::Kind::WrongPassphrase) {
                return NewPassphraseDialog::Outcome::WrongCurrent;
            }
            failure = error.reason();
            return NewPassphraseDialog::Outcome::Failed;
        }
    };
    NewPassphraseDialog dialog(QStringLiteral("Смена пароля журнала"), change, steps_.window());
    if (dialog.exec() == QDialog::Accepted) {
        steps_.tell(QStringLiteral("Пароль журнала изменен."));
    } else if (!dialog.failure().isEmpty()) {
        steps_.fail(QStringLiteral("Пароль не изменен"), dialog.failure());
    }
}

} // namespace conductor
