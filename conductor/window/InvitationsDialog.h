// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The journal's invitations to take the test in a browser, in the window: the list with each one's state as the
// invite verb prints it, new ones made for a code or for an observer of a code (their links shown to copy, and
// saved as a CSV for a mail merge), and open ones withdrawn after a confirmation. A journal that may not be
// changed is only listed. What each did, or why it could not, is said under the list.

#include "conductor/window/FileChooser.h"
#include "journal/JournalReader.h"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace conductor {

class InvitationsDialog : public QDialog {
    Q_OBJECT
public:
    InvitationsDialog(journal::JournalReader& reader, FileChooser files, QWidget* parent);

private:
    void showInvitations();
    void createInvitations();
    void saveCsv();
    void copyLinks();
    void withdrawChosen();
    // The ids of the chosen rows that may still be withdrawn.
    QList<qint64> chosenOpen() const;
    void tell(const QString& text);
    // Runs action, telling a failure of the journal instead of letting it end the dialog.
    void attempt(const std::function<void()>& action);

    journal::JournalReader& reader_;
    FileChooser files_;
    QTableWidget* list_;
    QLineEdit* codeField_;
    QLineEdit* assessedField_;
    QSpinBox* daysField_;
    QSpinBox* countField_;
    QLineEdit* pageField_;
    QPlainTextEdit* links_;
    QPushButton* saveButton_;
    QPushButton* copyButton_;
    QLabel* note_;
    // The CSV of the invitations made last, until they are saved or others made.
    std::string madeCsv_;
};

} // namespace conductor
