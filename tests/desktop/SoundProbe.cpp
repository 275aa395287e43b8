// SPDX-License-Identifier: GPL-3.0-or-later
// Plays one sound through the desktop of a window and keeps the event loop running while it plays, so
// that a recording of the sound server shows what was heard.
//
// Usage: desktop_sound_probe SOUND_NAME MILLISECONDS

#include "desktop/DesktopFactory.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOUND_NAME MILLISECONDS\n", argv[0]);
        return 2;
    }
    QWidget window;
    const auto desktop = desktop::createDesktop(window);
    // As in the program: the sound is asked for before the window is shown, which it waits for.
    desktop->playSound(argv[1]);
    window.show();
    QTimer::singleShot(std::atoi(argv[2]), &app, &QCoreApplication::quit);
    return app.exec();
}
