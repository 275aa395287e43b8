#pragma once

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
// wrong ones in a row the dialog takes no passphrase for a while, so that guessing is slow.
class PassphraseDialog : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Opened, Wrong, Failed };
    // Called with the passphrase; on Failed, failure says why in Russian.
    using Attempt = std::function<Outcome(const QByteArray& passphrase, QString& failure)>;

    static constexpr int TriesBeforeWait = 3;

    PassphraseDialog(const QString& location, Attempt attempt, std::chrono::milliseconds wait, QWidget* parent);

    // Why the journal could not be opened (not a wrong passphrase), once the dialog was rejected for it.
    const QString& failure() const { return failure_; }

private:
    void tryPassphrase();
    void waitOver();

    Attempt attempt_;
    std::chrono::milliseconds wait_;
    int wrongTries_ = 0;
    QString failure_;
    QLineEdit* passphraseField_;
    QLabel* messageLabel_;
    QDialogButtonBox* buttons_;
    QTimer* waitTimer_;
};

} // namespace conductor
