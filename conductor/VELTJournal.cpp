// SPDX-License-Identifier: GPL-3.0-or-later
// The conductor's program. With a verb it works as a command line; without one it opens the window.

#include "conductor/cli/CommandLine.h"
#include "conductor/cli/Console.h"
#include "conductor/window/WindowMain.h"

#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        return conductor::runJournalWindow(argc, argv);
    }
    // The commands lay out reports in fonts, which takes a GUI application, but they never show a window, so
    // they need no display: a conductor runs them over ssh or from a script as well.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    conductor::Console console;
    return conductor::runCommandLine(QCoreApplication::arguments(), console);
}
