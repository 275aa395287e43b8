// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/report/TeamReport.h"
#include "conductor/window/FileChooser.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QTableWidget;

namespace conductor {

class ReportActions;

// The team report on screen: how many members prefer each role as the station's chart, the gaps and crowded
// roles in words, the matrix of members by roles with the preferred cells marked (bold, coloured, and "•" for
// a screen reader too), and the descriptions of the roles the team lacks. It saves the same report as PDF or CSV.
class TeamView : public QDialog {
    Q_OBJECT
public:
    // The note, when there is one, says what the report leaves out.
    TeamView(Team team, QString teamName, const QString& note, ReportActions& reports, FileChooser files,
             QWidget* parent);

private:
    QTableWidget* matrix();
    // As large as the report where the screen has room, no larger than the screen where it has not.
    void fitScreen(const QScrollArea& scroll);
    void save(bool pdf);

    Team team_;
    QString teamName_;
    ReportActions& reports_;
    FileChooser files_;
    QLabel* savedNote_;
};

} // namespace conductor
