// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The journal's norm sets in the window: the list as norms list gives it, and the same actions as the norms verb
// (create from the journal's tests of a period, a team and cut points; choose the default; delete; bring ranks
// from a CSV file; write a set's ranks to one). What each did, or why it could not, is said under the list.

#include "conductor/window/FileChooser.h"
#include "journal/JournalReader.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QComboBox;
class QSpinBox;
class QTableWidget;

namespace conductor {

class NormsDialog : public QDialog {
    Q_OBJECT
public:
    // teams: the journal's team names, offered for a set made of one team's tests.
    NormsDialog(journal::JournalReader& reader, FileChooser files, const QStringList& teams, QWidget* parent);

private:
    void showSets();
    void createSet();
    void makeDefault();
    void deleteSet();
    void importSet();
    void exportSet();
    // The name in the list's current row; empty, with what to do told, when no row is chosen.
    QString chosenSet();
    void tell(const QString& text);
    questionnaire::Perspective chosenKind() const;
    // Runs action, telling a failure of the journal instead of letting it end the dialog.
    void attempt(const std::function<void()>& action);

    journal::JournalReader& reader_;
    FileChooser files_;
    QTableWidget* sets_;
    QLineEdit* nameField_;
    QLineEdit* fromField_;
    QLineEdit* toField_;
    QComboBox* teamField_;
    // Whose answers a set made or brought in is of: self tests or observers' assessments.
    QComboBox* kindField_;
    QSpinBox* upperField_;
    QSpinBox* lowerField_;
    QLabel* note_;
};

} // namespace conductor
