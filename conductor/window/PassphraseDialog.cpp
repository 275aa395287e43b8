// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/PassphraseDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace conductor {

// Hands each passphrase typed to the attempt and turns its outcome into acceptance, rejection or
// another try. Submitting leads to tryPassphrase; a wrong passphrase that completes a group of
// three leads on to startWaiting, and the timer returns control to the field through waitOver. The
// field and the open button are locked and released together with the timer. The tries are held by
// reference, so they must outlive the dialog, and a wait begun in an earlier dialog is resumed on
// construction.
PassphraseDialog::PassphraseDialog(const QString& location, Attempt attempt, PassphraseTries& tries,
                                   std::chrono::milliseconds wait, QWidget* parent)
    : QDialog(parent), attempt_(std::move(attempt)), tries_(tries), wait_(wait), passphraseField_(new QLineEdit(this)),
      messageLabel_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      waitTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("passphraseDialog"));
    setWindowTitle(QStringLiteral("Пароль журнала"));
    auto* prompt = new QLabel(QStringLiteral("Пароль журнала\n%1:").arg(QDir::toNativeSeparators(location)), this);
    prompt->setBuddy(passphraseField_);
    passphraseField_->setObjectName(QStringLiteral("passphraseField"));
    passphraseField_->setEchoMode(QLineEdit::Password);
    passphraseField_->setAccessibleName(QStringLiteral("Пароль журнала"));
    messageLabel_->setObjectName(QStringLiteral("passphraseMessage"));
    messageLabel_->setAccessibleName(QStringLiteral("Сообщение"));
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Открыть"));
    buttons_->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("Открыть журнал"));
    buttons_->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Отмена"));
    // Enter means "open", never "give up", wherever the focus is.
    buttons_->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    waitTimer_->setSingleShot(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(passphraseField_);
    layout->addWidget(messageLabel_);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &PassphraseDialog::tryPassphrase);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(waitTimer_, &QTimer::timeout, this, &PassphraseDialog::waitOver);

    // Only the rest of an earlier wait is served: if 12 of 30 seconds have passed, this dialog
    // waits 18.
    const std::chrono::milliseconds left = tries_.remaining(PassphraseTries::Clock::now());
    if (left.count() > 0) {
        startWaiting(left);
    }
}

void PassphraseDialog::tryPassphrase() {
    // Stops a submission during the wait by whatever route it comes, before the field is read or a
    // try is counted.
    if (waitTimer_->isActive()) {
        return;
    }
    const journal::SecretPassphrase passphrase = journal::SecretPassphrase::fromText(passphraseField_->text());
    // Cleared before the attempt, so the typed text does not stay in the field whatever the
    // outcome.
    passphraseField_->clear();
    // The derivation takes about half a second.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome outcome = attempt_(passphrase, failure_);
    QGuiApplication::restoreOverrideCursor();
    switch (outcome) {
    case Outcome::Opened:
        tries_.right();
        accept();
        return;
    case Outcome::Failed:
        // A failure says nothing about the passphrase, so the count of wrong ones is neither
        // raised nor reset. The attempt has already put the reason in failure_ for the caller to
        // read.
        reject();
        return;
    case Outcome::Wrong:
        break;
    }
    // False for the first and second wrong passphrase in a row, which may be followed by another
    // at once; true for the third, which starts the wait.
    if (!tries_.wrong(PassphraseTries::Clock::now(), wait_)) {
        messageLabel_->setText(QStringLiteral("Неверный пароль. Попробуйте еще раз."));
        return;
    }
    startWaiting(wait_);
}

void PassphraseDialog::startWaiting(std::chrono::milliseconds left) {
    // Rounded up, so 1200 ms is told as 2 seconds and a wait still running is not announced as 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    messageLabel_->setText(QStringLiteral("Неверный пароль. Следующая попытка — через %1 с.").arg(seconds));
    // Read-only rather than disabled: the focus stays in the field instead of passing to a button.
    passphraseField_->setReadOnly(true);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
    waitTimer_->start(left);
}

// Undoes each lock set by startWaiting. The count in tries_ is kept, so three more wrong
// passphrases bring the next wait.
void PassphraseDialog::waitOver() {
    messageLabel_->setText(QStringLiteral("Введите пароль еще раз."));
    passphraseField_->setReadOnly(false);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(true);
    passphraseField_->setFocus();
}

} // namespace conductor
