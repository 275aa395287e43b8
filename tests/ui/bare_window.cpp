// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the start-up benchmark: a bare Qt Widgets window of the main window's size that quits after
// its first paint, through the same hook as the program.

#include "ui/FirstPaintQuit.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    installFirstPaintQuitForBenchmark(application);
    QWidget window;
    window.resize(1024, 753);
    window.show();
    return QApplication::exec();
}
