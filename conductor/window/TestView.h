// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/core/JournalNorms.h"
#include "conductor/core/ObserverAssessments.h"
#include "conductor/window/FileChooser.h"
#include "journal/JournalReader.h"

#include <QDialog>

#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class RoleChart;

namespace conductor {

class ReportActions;

// One test as the subject saw its result: the chart as the station draws it (a left click or the action
// switches values and percentages), the role descriptions, and the answers topic by topic, struck
// statements marked. The chart can be saved as the station saves it (BMP, at the chart's designed size) or as PNG.
// A self test lists the observers' assessments of its code beside: when, by whom, and whether they passed their
// verification.
class TestView : public QDialog {
    Q_OBJECT
public:
    // With norms, each role's percentile rank and band are shown beside the chart, and the reports read against them.
    // With observers' assessments of the person (those of the test's code, oldest first; a self test's only), the
    // chart can show their mean, or both series, as well, read against the observers' norms, and the reports have
    // their section on them.
    TestView(journal::StoredTest test, ReportActions& reports, FileChooser files, QWidget* parent,
             std::optional<NamedNorms> norms = std::nullopt, std::vector<journal::StoredTest> assessments = {},
             std::optional<NamedNorms> observersNorms = std::nullopt);

    void saveChart();

private:
    void showPercentages(bool on);
    // 0: the test's own totals, as the station drew them; 1: the observers' means; 2: both side by side.
    void showView(int view);
    ObserverViews observerViews() const;
    void chartPressed(Qt::MouseButton button);
    void savePdfReport();
    void print();
    QTreeWidget* answersTree();
    QTreeWidget* assessmentsTree(const std::vector<journal::StoredTest>& assessments);
    // The ranks and bands of a verified complete test against the norms; none without norms.
    QLabel* normsReading();
    void reportFailure(const QString& what, const QString& reason);
    // Says under the answers where the file went.
    void showSaved(const QString& fileName);

    journal::StoredTest test_;
    std::optional<NamedNorms> norms_;
    std::vector<questionnaire::RoleScores> observers_;
    std::optional<NamedNorms> observersNorms_;
    ReportActions& reports_;
    FileChooser files_;
    RoleChart* chart_;
    QAction* percentagesAction_;
    QLabel* viewNote_ = nullptr;
    QLabel* savedNote_;
};

} // namespace conductor
