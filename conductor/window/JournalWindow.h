// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conductor's window lays out the pieces that do its work. OpenJournal is the journal shown: its place, the
// reader held while it is shown, the maintenance calls, and the changes read off the window's thread (a station's,
// another program's, the window's own, F5's), which the table takes in row by row. The tests are in a table
// (TestTableModel behind TestFilterModel), the FilterBar above it says which are shown. The menus' actions are
// ChangeActions (deleting, removing surnames, team names, the passphrase) and OutputActions (one test in a
// TestView, its report and printout, the export, the team report in a TeamView), each going through ActionSteps:
// confirmed, done under a busy cursor, its outcome said. The TrustDialog shows the conductor's audit and the stations
// with their approvals; an audit that does not hold is said in the status bar from the journal's opening on.

#include "conductor/window/JournalOpening.h"
#include "conductor/window/ReportActions.h"
#include "journal/JournalReader.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QTableView;

namespace conductor {

class ChangeActions;
class FilterBar;
class OpenJournal;
class OutputActions;
class TestFilterModel;
class TestTableModel;

class JournalWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit JournalWindow(QWidget* parent = nullptr);
    ~JournalWindow() override;

    // Tests: how long the passphrase dialog waits, and who answers the file dialogs.
    void setOpeningOptions(OpeningOptions options);
    void setReportActions(std::unique_ptr<ReportActions> reports);

    // Opens the journal at location with the conductor (passphrase, or creating one). False when none is open.
    bool openJournal(const journal::JournalLocation& location);
    // The text of the open journal's location; empty when none is open.
    QString journalLocation() const;

    // Reads what changed in the journal, off the window's thread; the table takes it in keeping the selection.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void restoreLayout();
    void fitColumns();
    void goToTable();
    void saveLayout() const;

    void showCount();
    void chooseJournal();
    void editSettings();
    void showTrust();
    void showAuditProblem(const QString& problem);
    void editNorms();
    void editInvitations();
    void takeChanges(journal::TestChanges changes);
    void updateActions();

    OpeningOptions opening_;
    PassphraseTries passphraseTries_;
    std::unique_ptr<OpenJournal> journal_;

    TestTableModel* model_;
    TestFilterModel* filter_;
    QTableView* table_;
    FilterBar* filterBar_;
    QLabel* countLabel_;
    QLabel* readOnlyNote_;
    // Why the journal's audit does not hold, said as a failed test is: it stays until the audit holds again.
    QLabel* auditNote_;
    ChangeActions* changes_;
    OutputActions* outputs_;
    QList<QAction*> journalActions_;
    QList<QAction*> selectionActions_;
    // What changes the journal: disabled while it is open read-only.
    QList<QAction*> changingActions_;
};

} // namespace conductor
