// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering the result chart and writing it as BMP, the work of one "Сохранить график": the median of
// many runs, printed in milliseconds. Run by hand; the goal is under 30 ms.

#include "chart/RoleChart.h"
#include "ui/ResultView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    constexpr int Runs = 50;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("chart.bmp"));

    QWidget testPanel;
    testPanel.resize(1024, 768);
    ResultView view(&testPanel);
    view.setFileNameChooser([&fileName](QWidget*, const QString&, const QString&) { return fileName; });
    view.showResult(questionnaire::RoleScores{3, 17, 8, 12, 0, 10, 14, 6}, QStringLiteral("Код: 17   Иванов И.И."));
    auto* save = testPanel.findChild<QAction*>(QStringLiteral("saveChartAction"));

    std::vector<double> milliseconds;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        save->trigger();
        milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("render and write BMP: median %.2f ms, fastest %.2f ms, slowest %.2f ms over %d runs\n",
                milliseconds[milliseconds.size() / 2], milliseconds.front(), milliseconds.back(), Runs);
    return 0;
}
