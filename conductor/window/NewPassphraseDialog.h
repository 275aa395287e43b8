#pragma once

#include <QByteArray>
#include <QDialog>

class QLabel;
class QLineEdit;

namespace conductor {

// A new passphrase, typed twice; with askCurrent also the one in use (to change it). Accepted only when the
// two new ones agree and are not empty.
class NewPassphraseDialog : public QDialog {
    Q_OBJECT
public:
    NewPassphraseDialog(const QString& title, bool askCurrent, QWidget* parent);

    QByteArray current() const;
    QByteArray replacement() const;

private:
    void check();

    QLineEdit* currentField_ = nullptr;
    QLineEdit* newField_;
    QLineEdit* repeatField_;
    QLabel* messageLabel_;
};

} // namespace conductor
