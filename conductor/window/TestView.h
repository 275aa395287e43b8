// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/window/FileChooser.h"
#include "journal/JournalReader.h"

#include <QDialog>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class RoleChart;

namespace conductor {

class ReportActions;

// One test as the subject saw its result: the chart as the station draws it (a left click or the action
// switches values and percentages), the role descriptions, and the answers topic by topic, struck
// statements marked. The chart can be saved as the station saves it (BMP, at the chart's designed size) or as PNG.
class TestView : public QDialog {
    Q_OBJECT
public:
    TestView(journal::StoredTest test, ReportActions& reports, FileChooser files, QWidget* parent);

    void saveChart();

private:
    void showPercentages(bool on);
    void chartPressed(Qt::MouseButton button);
    void savePdfReport();
    void print();
    QTreeWidget* answersTree();
    void reportFailure(const QString& what, const QString& reason);
    // Says under the answers where the file went.
    void showSaved(const QString& fileName);

    journal::StoredTest test_;
    ReportActions& reports_;
    FileChooser files_;
    RoleChart* chart_;
    QAction* percentagesAction_;
    QLabel* savedNote_;
};

} // namespace conductor
