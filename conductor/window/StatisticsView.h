// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/TestStatistics.h"
#include "conductor/window/FileChooser.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace conductor {

class ReportActions;
struct StatisticsTable;

// The statistics of the tests the table shows, as the stats command writes them: the counts, each role's figures,
// the statements least chosen and most often struck, the durations and the test-retest correlations, a table a
// tab. It saves the same figures as PDF or CSV.
class StatisticsView : public QDialog {
    Q_OBJECT
public:
    // The scope says which tests these are; the note, when there is one, what the figures leave out.
    StatisticsView(belbin::analysis::TestStatistics statistics, QString scope, const QString& note,
                   ReportActions& reports, FileChooser files, QWidget* parent);

private:
    QTableWidget* table(const QString& name, const QString& accessibleName, const StatisticsTable& shown);
    void save(bool pdf);

    belbin::analysis::TestStatistics statistics_;
    QString scope_;
    ReportActions& reports_;
    FileChooser files_;
    QLabel* savedNote_;
};

} // namespace conductor
