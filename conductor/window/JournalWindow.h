// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conductor's window: the tests of one journal in a table (TestTableModel behind TestFilterModel), the
// filters above it, one test opened in a TestView. The journal is read through a JournalReader held while
// the window shows it; deleting, removing surnames and changing the passphrase go through the journal's
// maintenance functions, each in one transaction, and the table is read again afterwards. Tests are given team
// names through the reader (TeamNames); the selected tests, or a team chosen by name, open in a TeamView. A station may
// write the journal meanwhile: TestListUpdates reads what changed off the window's thread, and the table takes in
// only that.

#include "conductor/window/FileChooser.h"
#include "conductor/window/JournalOpening.h"
#include "journal/JournalReader.h"

#include <QDateTime>
#include <QMainWindow>

#include <memory>

class QLabel;
class QTableView;

namespace conductor {

class ReportActions;
class TestFilterModel;
class FilterBar;
class OpenJournal;
class TestTableModel;

class JournalWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit JournalWindow(QWidget* parent = nullptr);
    ~JournalWindow() override;

    // Tests: how long the passphrase dialog waits, and who answers the file dialogs.
    void setOpeningOptions(OpeningOptions options);
    void setReportActions(std::unique_ptr<ReportActions> reports);

    // Opens the journal at path with the conductor (passphrase, or creating one). False when none is open.
    bool openJournal(const QString& path);
    QString journalPath() const;

    // Reads the journal again, keeping the selection.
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
    void openCurrentTest();
    void chooseJournal();
    void deleteSelected();
    void removeSurnames();
    void changePassphrase();
    void editSettings();
    void exportTests();
    void reportCurrent();
    void printCurrent();
    void assignTeam();
    void openTeamReport();
    void takeChanges(journal::TestChanges changes);

    QStringList selectedIds() const;
    std::vector<journal::StoredTest> selectedTests() const;
    QString currentId() const;
    std::optional<journal::StoredTest> currentTestWithTopics();
    void showFailure(const QString& what, const QString& reason);
    void updateActions();

    OpeningOptions opening_;
    PassphraseTries passphraseTries_;
    std::unique_ptr<ReportActions> reports_;
    std::unique_ptr<OpenJournal> journal_;

    TestTableModel* model_;
    TestFilterModel* filter_;
    QTableView* table_;
    FilterBar* filterBar_;
    QLabel* countLabel_;
    QLabel* readOnlyNote_;
    QList<QAction*> journalActions_;
    QList<QAction*> selectionActions_;
    // What changes the journal: disabled while it is open read-only.
    QList<QAction*> changingActions_;
};

} // namespace conductor
