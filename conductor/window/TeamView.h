// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/report/TeamReport.h"
#include "conductor/window/FileChooser.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QTableWidget;

namespace conductor {

class ReportActions;

// The team report on screen: how many members prefer each role as the station's chart, the gaps and crowded
// roles in words, the matrix of members by roles with the preferred cells marked (bold, coloured, and "•" for
// a screen reader too), and the descriptions of the roles the team lacks. It saves the same report as PDF or CSV.
// Given a way to see the team otherwise, it offers the three views (own totals, observers', both) to choose from.
class TeamView : public QDialog {
    Q_OBJECT
public:
    // The team in the view asked for; throws TeamProblem when the view leaves no team to report.
    using TeamInView = std::function<Team(belbin::analysis::TeamView)>;

    // The note, when there is one, says what the report leaves out.
    TeamView(Team team, QString teamName, const QString& note, ReportActions& reports, FileChooser files,
             QWidget* parent, TeamInView inView = {});

private:
    // The report of team_: its summary, chart, findings, matrix and the descriptions of the gaps.
    QWidget* reportContents();
    void chooseView(int index);
    void keepView(const QString& why);
    QTableWidget* matrix();
    // As large as the report where the screen has room, no larger than the screen where it has not.
    void fitScreen(const QScrollArea& scroll);
    void save(bool pdf);

    Team team_;
    QString teamName_;
    QString note_;
    TeamInView inView_;
    QComboBox* viewChoice_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ReportActions& reports_;
    FileChooser files_;
    QLabel* savedNote_;
};

} // namespace conductor
