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

void showFailure(QWidget* parent, const QString& path, const QString& reason) {
    QMessageBox::critical(
        parent, QStringLiteral("Журнал не открыт"),
        QStringLiteral("Журнал %1 не открыт: %2.").arg(journal::JournalLocation(path).shown(), reason));
}

std::optional<OpenedJournal> openExisting(QWidget* parent, const QString& path, const OpeningOptions& options,
                                          PassphraseTries& tries) {
    std::unique_ptr<journal::JournalReader> reader;
    const auto attempt = [&](const journal::SecretPassphrase& passphrase, QString& failure) {
        try {
            reader = journal::JournalReader::open(path, passphrase);
            return PassphraseDialog::Outcome::Opened;
        } catch (const JournalError& error) {
            if (error.kind() == JournalError::Kind::WrongPassphrase) {
                return PassphraseDialog::Outcome::Wrong;
            }
            failure = error.reason();
            return PassphraseDialog::Outcome::Failed;
        }
    };
    PassphraseDialog dialog(path, attempt, tries, options.passphraseWait, parent);
    if (dialog.exec() != QDialog::Accepted) {
        if (!dialog.failure().isEmpty()) {
            showFailure(parent, path, dialog.failure());
        }
        return std::nullopt;
    }
    return OpenedJournal{path, std::move(reader)};
}

} // namespace

std::optional<OpenedJournal> createJournalWithConductor(QWidget* parent, const QString& path) {
    NewPassphraseDialog dialog(QStringLiteral("Новый журнал"), {}, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const journal::SecretPassphrase passphrase = dialog.replacement();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<OpenedJournal> opened;
    try {
        journal::createJournal(path, passphrase);
        opened = OpenedJournal{path, journal::JournalReader::open(path, passphrase)};
    } catch (const JournalError& error) {
        QGuiApplication::restoreOverrideCursor();
        showFailure(parent, path, error.reason());
        return std::nullopt;
    }
    QGuiApplication::restoreOverrideCursor();
    return opened;
}

std::optional<OpenedJournal> openJournalWithConductor(QWidget* parent, const QString& path,
                                                      const OpeningOptions& options, PassphraseTries& tries) {
    // A server says itself whether a journal is there, once asked with the passphrase.
    if (!journal::JournalLocation(path).missing()) {
        return openExisting(parent, path, options, tries);
    }
    QMessageBox question(QMessageBox::Question, QStringLiteral("Журнала нет"),
                         QStringLiteral("По пути %1 журнала нет. Создать журнал здесь или выбрать другой?")
                             .arg(QDir::toNativeSeparators(path)),
                         QMessageBox::NoButton, parent);
    question.setObjectName(QStringLiteral("noJournalQuestion"));
    QPushButton* create = question.addButton(QStringLiteral("&Создать журнал…"), QMessageBox::AcceptRole);
    create->setObjectName(QStringLiteral("createJournalButton"));
    QPushButton* another = question.addButton(QStringLiteral("&Выбрать другой…"), QMessageBox::ActionRole);
    another->setObjectName(QStringLiteral("chooseJournalButton"));
    question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(create);
    question.exec();
    if (question.clickedButton() == create) {
        return createJournalWithConductor(parent, path);
    }
    if (question.clickedButton() == another) {
        const QString chosen = options.files.journalFile(parent, path);
        if (!chosen.isEmpty()) {
            return openJournalWithConductor(parent, chosen, options, tries);
        }
    }
    return std::nullopt;
}

} // namespace conductor
