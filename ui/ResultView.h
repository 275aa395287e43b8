// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The result screen on the test panel: the chart of the eight role totals (roleChart) with its context menu
// (chartMenu, item saveChartAction, also Ctrl+S; the menu also by the context-menu key and Shift+F10) and, under it,
// the role descriptions (roleDescriptions), read-only. The window hides the topic page itself and then calls
// showResult; when a test starts again from the result it calls hideResult, which also empties the chart.

#include "chart/ChartPainter.h"
#include "testlogic/Scoring.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QWidget;
class RoleChart;

class ResultView : public QObject {
    Q_OBJECT

public:
    // Asks where to save the chart: the dialog's title and the proposed name in, the confirmed name out,
    // or an empty string when the subject cancels.
    using FileNameChooser =
        std::function<QString(QWidget* dialogParent, const QString& title, const QString& proposed)>;

    inline static const QString SaveDialogTitle = QStringLiteral("Запись графика в файл.bmp)");

    // Creates the chart, its menu and the descriptions, hidden, as children of testPanel.
    explicit ResultView(QWidget* testPanel);

    void showResult(const questionnaire::RoleScores& scores, const chart::TitleLine& title);
    void hideResult();

    // The save dialog by default; tests answer in its place.
    void setFileNameChooser(FileNameChooser chooser);
    // The program's folder, "Графики", and a file name that begins with a blank.
    static QString proposedFileName();

    RoleChart* chart() const { return chart_; }
    QPlainTextEdit* descriptions() const { return mInfo_; }

public Q_SLOTS:
    // A left press switches the marks between values and percentages.
    void chartPressed(Qt::MouseButton button);
    void saveChart();

private:
    void addMenuKeys();

    RoleChart* chart_;
    QMenu* popupMenu_;
    QAction* saveChart_;
    QPlainTextEdit* mInfo_;
    FileNameChooser chooseFileName_;
};
