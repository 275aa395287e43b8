// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/JournalOpening.h"

#include "conductor/window/NewPassphraseDialog.h"
#include "conductor/window/PassphraseDialog.h"
#include "journal/JournalError.h"
#include "journal/JournalKeys.h"
#include "journal/JournalLocation.h"

#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace conductor {

namespace {

using journal::JournalError;

// Takes the conductor from a location to an open journal, or to nothing. openJournalWithConductor
// chooses the way: openExisting lets PassphraseDialog try each passphrase through a callback,
// createJournalWithConductor makes the journal and opens it with the same passphrase, and another
// place chosen starts the whole again there. Failures are shown before returning, so a caller
// needs to look only at whether the result is empty.
void showFailure(QWidget* parent, const journal::JournalLocation& location, const QString& reason) {
    QMessageBox::critical(parent, QStringLiteral("Журнал не открыт"),
                          QStringLiteral("Журнал %1 не открыт: %2.").arg(location.shown(), reason));
}

std::optional<OpenedJournal> openExisting(QWidget* parent, const journal::JournalLocation& location,
                                          const OpeningOptions& options, PassphraseTries& tries) {
    std::unique_ptr<journal::JournalReader> reader;
    // Called by the dialog while it runs, and leaves the opened reader in the local above. A wrong
    // passphrase is an outcome of its own, apart from the failures, which carry their reason out
    // through failure.
    const auto attempt = [&](const journal::SecretPassphrase& passphrase, QString& failure) {
        try {
            reader = journal::JournalReader::open(location, passphrase);
            return PassphraseDialog::Outcome::Opened;
        } catch (const JournalError& error) {
            if (error.kind() == JournalError::Kind::WrongPassphrase) {
                return PassphraseDialog::Outcome::Wrong;
            }
            failure = error.reason();
            return PassphraseDialog::Outcome::Failed;
        }
    };
    PassphraseDialog dialog(location.shown(), attempt, tries, options.passphraseWait, parent);
    if (dialog.exec() != QDialog::Accepted) {
        // A dialog that ends without a failure text, as when it is cancelled, brings no message
        // box.
        if (!dialog.failure().isEmpty()) {
            showFailure(parent, location, dialog.failure());
        }
        return std::nullopt;
    }
    return OpenedJournal{location, std::move(reader)};
}

} // namespace

// The typed passphrase serves twice, to create the journal and to open it at once, so the
// conductor is not asked again.
std::optional<OpenedJournal> createJournalWithConductor(QWidget* parent, const journal::JournalLocation& location) {
    NewPassphraseDialog dialog(QStringLiteral("Новый журнал"), {}, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const journal::SecretPassphrase passphrase = dialog.replacement();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<OpenedJournal> opened;
    try {
        journal::createJournal(location, passphrase);
        opened = OpenedJournal{location, journal::JournalReader::open(location, passphrase)};
    } catch (const JournalError& error) {
        // Qt stacks override cursors, so each way out restores once. Here it comes before the
        // message box, which would otherwise stand under a wait cursor.
        QGuiApplication::restoreOverrideCursor();
        showFailure(parent, location, error.reason());
        return std::nullopt;
    }
    QGuiApplication::restoreOverrideCursor();
    return opened;
}

std::optional<OpenedJournal> openJournalWithConductor(QWidget* parent, const journal::JournalLocation& location,
                                                      const OpeningOptions& options, PassphraseTries& tries) {
    // A server says itself whether a journal is there, once asked with the passphrase.
    if (!location.missing()) {
        return openExisting(parent, location, options, tries);
    }
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Журнала нет"),
        QStringLiteral("По пути %1 журнала нет. Создать журнал здесь или выбрать другой?").arg(location.shown()),
        QMessageBox::NoButton, parent);
    question.setObjectName(QStringLiteral("noJournalQuestion"));
    QPushButton* create = question.addButton(QStringLiteral("&Создать журнал…"), QMessageBox::AcceptRole);
    create->setObjectName(QStringLiteral("createJournalButton"));
    QPushButton* another = question.addButton(QStringLiteral("&Выбрать другой…"), QMessageBox::ActionRole);
    another->setObjectName(QStringLiteral("chooseJournalButton"));
    question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(create);
    question.exec();
    // Cancel and closing the box match neither button and fall through to the empty result.
    if (question.clickedButton() == create) {
        return createJournalWithConductor(parent, location);
    }
    if (question.clickedButton() == another) {
        const QString chosen = options.files.journalFile(parent, location.text());
        if (!chosen.isEmpty()) {
            // The chosen place may have no journal either, so it goes through the same question.
            // The same tries go along, so wrong passphrases are not counted afresh.
            return openJournalWithConductor(parent, chosen, options, tries);
        }
    }
    return std::nullopt;
}

} // namespace conductor
