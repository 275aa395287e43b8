// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's actions make of the tests without changing the journal: the current test opened in a
// TestView, its PDF report, its printout; the export of the tests chosen or shown; the team report of the
// selected tests in a TeamView; the statistics of the tests shown in a StatisticsView. Each goes through
// ActionSteps; the reports and exports are ReportActions' work.

#include "conductor/window/ActionSteps.h"
#include "conductor/window/FileChooser.h"
#include "conductor/window/ReportActions.h"
#include "conductor/window/TestSelection.h"

#include <QObject>

#include <memory>
#include <optional>

namespace conductor {

class OpenJournal;

class OutputActions : public QObject {
    Q_OBJECT
public:
    OutputActions(ActionSteps steps, TestSelection selection, QObject* parent = nullptr);
    ~OutputActions() override;

    // The journal they read; none while none is open.
    void setJournal(OpenJournal* journal) { journal_ = journal; }
    void setReportActions(std::unique_ptr<ReportActions> reports) { reports_ = std::move(reports); }
    void setFiles(FileChooser files) { files_ = std::move(files); }

    void openCurrentTest();
    void reportCurrent();
    void printCurrent();
    void exportTests();
    void openTeamReport();
    // The statistics of the tests the table shows in a StatisticsView.
    void openStatistics();

private:
    // The current test read with its topics; nothing when there is none, or it is gone (which is said).
    std::optional<journal::StoredTest> currentTestWithTopics();
    // The observers' assessments of the person whose own test this is; none for an observer's assessment.
    std::vector<questionnaire::RoleScores> observersOf(const journal::StoredTest& test) const;
    // The current test for its report; none, with the reason told under what, when it failed its verification.
    std::optional<journal::StoredTest> reportableCurrentTest(const QString& what);

    ActionSteps steps_;
    TestSelection selection_;
    OpenJournal* journal_ = nullptr;
    std::unique_ptr<ReportActions> reports_;
    FileChooser files_ = FileChooser::dialogs();
};

} // namespace conductor
