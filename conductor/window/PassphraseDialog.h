// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/window/PassphraseTries.h"
#include "journal/SecretPassphrase.h"

#include <QDialog>
#include <QString>

#include <chrono>
#include <functional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace conductor {

// Asks for the journal's passphrase until it opens the journal (accepted) or the conductor gives up
// (rejected). Each try is handed to the attempt, which says whether the passphrase was right; after three
// wrong ones in a row no passphrase is taken for a while, so that guessing is slow. The tries are the
// window's: a dialog opened during a wait goes on waiting. While it waits, Enter does nothing.
class PassphraseDialog : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Opened, Wrong, Failed };
    // Called with the passphrase; on Failed, failure says why in Russian.
    using Attempt = std::function<Outcome(const journal::SecretPassphrase& passphrase, QString& failure)>;

    static constexpr int TriesBeforeWait = PassphraseTries::BeforeWait;

    PassphraseDialog(const QString& location, Attempt attempt, PassphraseTries& tries, std::chrono::milliseconds wait,
                     QWidget* parent);

    // Why the journal could not be opened (not a wrong passphrase), once the dialog was rejected for it.
    const QString& failure() const { return failure_; }

private:
    void tryPassphrase();
    void startWaiting(std::chrono::milliseconds left);
    void waitOver();

    Attempt attempt_;
    PassphraseTries& tries_;
    std::chrono::milliseconds wait_;
    QString failure_;
    QLineEdit* passphraseField_;
    QLabel* messageLabel_;
    QDialogButtonBox* buttons_;
    QTimer* waitTimer_;
};

} // namespace conductor
