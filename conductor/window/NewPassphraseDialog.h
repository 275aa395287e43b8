// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/SecretPassphrase.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace conductor {

// A new passphrase, typed twice; to change the passphrase also the one in use, asked first. Accepted only when
// the two new ones agree and are not empty and, for a change, once the change is made: a wrong current
// passphrase is said under its field and the dialog stays open with what was typed.
class NewPassphraseDialog : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Changed, WrongCurrent, Failed };
    // Makes the change; on Failed, failure says why in Russian and the dialog is rejected.
    using Change = std::function<Outcome(const journal::SecretPassphrase& current,
                                         const journal::SecretPassphrase& replacement, QString& failure)>;

    // Without change, the passphrase of a new journal: no current one is asked.
    NewPassphraseDialog(const QString& title, Change change, QWidget* parent);

    journal::SecretPassphrase replacement() const;
    // Why the change failed (not a wrong current passphrase), once the dialog was rejected for it.
    const QString& failure() const { return failure_; }

private:
    void check();
    void makeChange();

    Change change_;
    QString failure_;
    QLineEdit* currentField_ = nullptr;
    QLabel* currentMessage_ = nullptr;
    QLineEdit* newField_;
    QLineEdit* repeatField_;
    QLabel* messageLabel_;
};

} // namespace conductor
