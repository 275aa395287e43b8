// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/NewPassphraseDialog.h"

#include "journal/PassphraseStrength.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace conductor {

namespace {

// Collects a passphrase in masked fields and stays open until what was typed passes the checks.
// The OK button leads to check(), which stops at the first failed test. Input that passes is
// accepted at once or, when a change callback was given, goes through makeChange(), which runs the
// callback while the dialog is still open and lets its outcome decide. The fields themselves hold
// the text, so replacement() reads it from there both during the checks and after the dialog has
// closed.
QLineEdit* passwordField(const QString& objectName, const QString& accessibleName, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(accessibleName);
    return field;
}

QLabel* messageLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAccessibleName(QStringLiteral("Сообщение"));
    return label;
}

// Why a new passphrase is refused, as a sentence of the dialog; empty when it is strong enough.
QString weaknessOf(const journal::SecretPassphrase& passphrase) {
    QString weakness = QString::fromStdString(journal::passphraseWeakness(
        std::string_view(passphrase.bytes().data(), static_cast<std::size_t>(passphrase.bytes().size()))));
    // The test for emptiness also protects weakness[0]. The reason comes as a fragment and leaves
    // as a sentence: "too short" would become "Too short."
    if (!weakness.isEmpty()) {
        weakness[0] = weakness[0].toUpper();
        weakness += QLatin1Char('.');
    }
    return weakness;
}

} // namespace

NewPassphraseDialog::NewPassphraseDialog(const QString& title, Change change, QWidget* parent)
    : QDialog(parent), change_(std::move(change)) {
    setObjectName(QStringLiteral("newPassphraseDialog"));
    setWindowTitle(title);
    // Made in the order of the form, which is the order of Tab.
    auto* form = new QFormLayout;
    // An empty std::function tests false. Without a callback both current-passphrase pointers keep
    // their null initialisers, and the choice of the first focus below relies on that.
    if (change_) {
        currentField_ = passwordField(QStringLiteral("currentPassphraseField"), QStringLiteral("Текущий пароль"), this);
        currentMessage_ = messageLabel(QStringLiteral("currentPassphraseMessage"), this);
        form->addRow(QStringLiteral("&Текущий пароль:"), currentField_);
        form->addRow(QString(), currentMessage_);
    }
    newField_ = passwordField(QStringLiteral("newPassphraseField"), QStringLiteral("Новый пароль"), this);
    repeatField_ = passwordField(QStringLiteral("repeatPassphraseField"), QStringLiteral("Новый пароль еще раз"), this);
    form->addRow(QStringLiteral("&Новый пароль:"), newField_);
    form->addRow(QStringLiteral("&Еще раз:"), repeatField_);
    messageLabel_ = messageLabel(QStringLiteral("newPassphraseMessage"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("Готово"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(messageLabel_);
    layout->addWidget(buttons);
    (currentField_ != nullptr ? currentField_ : newField_)->setFocus();
    // OK goes to check() and not straight to accept(), otherwise the dialog would close with
    // unchecked text.
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPassphraseDialog::check);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

journal::SecretPassphrase NewPassphraseDialog::replacement() const {
    return journal::SecretPassphrase::fromText(newField_->text());
}

// Emptiness is tested first because two empty fields are equal and would pass the comparison.
void NewPassphraseDialog::check() {
    if (newField_->text().isEmpty()) {
        messageLabel_->setText(QStringLiteral("Пароль не может быть пустым."));
        newField_->setFocus();
        return;
    }
    // Only the repeated entry is cleared, so the first one can be kept and just typed again.
    if (newField_->text() != repeatField_->text()) {
        messageLabel_->setText(QStringLiteral("Пароли не совпадают."));
        repeatField_->clear();
        repeatField_->setFocus();
        return;
    }
    // Strength is judged last, on text already known to agree. The field is selected so that
    // typing replaces it; the repeat field keeps the old text and has to be retyped as well.
    if (const QString weakness = weaknessOf(replacement()); !weakness.isEmpty()) {
        messageLabel_->setText(weakness);
        newField_->selectAll();
        newField_->setFocus();
        return;
    }
    messageLabel_->clear();
    if (change_) {
        makeChange();
        return;
    }
    accept();
}

// failure_ is passed by reference, so the callback's reason survives reject() and can be read
// through failure(). check() calls this only with change_ set, which guarantees that the
// current-passphrase widgets exist.
void NewPassphraseDialog::makeChange() {
    const Outcome outcome =
        change_(journal::SecretPassphrase::fromText(currentField_->text()), replacement(), failure_);
    switch (outcome) {
    case Outcome::Changed:
        accept();
        return;
    case Outcome::Failed:
        reject();
        return;
    // The one outcome that leaves the switch without returning: the dialog stays open and the code
    // below asks again.
    case Outcome::WrongCurrent:
        break;
    }
    currentMessage_->setText(QStringLiteral("Неверный текущий пароль. Введите его еще раз."));
    currentField_->selectAll();
    currentField_->setFocus();
}

} // namespace conductor
