#include "NewPassphraseDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace conductor {

namespace {

QLineEdit* passwordField(const QString& objectName, const QString& accessibleName, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(accessibleName);
    return field;
}

} // namespace

NewPassphraseDialog::NewPassphraseDialog(const QString& title, bool askCurrent, QWidget* parent)
    : QDialog(parent),
      newField_(passwordField(QStringLiteral("newPassphraseField"), QStringLiteral("Новый пароль"), this)),
      repeatField_(
          passwordField(QStringLiteral("repeatPassphraseField"), QStringLiteral("Новый пароль еще раз"), this)),
      messageLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("newPassphraseDialog"));
    setWindowTitle(title);
    auto* form = new QFormLayout;
    if (askCurrent) {
        currentField_ = passwordField(QStringLiteral("currentPassphraseField"), QStringLiteral("Текущий пароль"), this);
        form->addRow(QStringLiteral("&Текущий пароль:"), currentField_);
    }
    form->addRow(QStringLiteral("&Новый пароль:"), newField_);
    form->addRow(QStringLiteral("&Еще раз:"), repeatField_);
    messageLabel_->setObjectName(QStringLiteral("newPassphraseMessage"));
    messageLabel_->setAccessibleName(QStringLiteral("Сообщение"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("Готово"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(messageLabel_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &NewPassphraseDialog::check);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QByteArray NewPassphraseDialog::current() const {
    return currentField_ == nullptr ? QByteArray() : currentField_->text().toUtf8();
}

QByteArray NewPassphraseDialog::replacement() const {
    return newField_->text().toUtf8();
}

void NewPassphraseDialog::check() {
    if (newField_->text().isEmpty()) {
        messageLabel_->setText(QStringLiteral("Пароль не может быть пустым."));
        newField_->setFocus();
        return;
    }
    if (newField_->text() != repeatField_->text()) {
        messageLabel_->setText(QStringLiteral("Пароли не совпадают."));
        repeatField_->clear();
        repeatField_->setFocus();
        return;
    }
    accept();
}

} // namespace conductor
