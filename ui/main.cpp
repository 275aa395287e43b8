// The program entry: the main window, then the About box hidden, then the event loop until the main window
// closes. The program reads no command line and no settings.

#include "AboutBox.h"
#include "DesktopFactory.h"
#include "FirstPaintQuit.h"
#include "MainWindow.h"
#include "RussianDefaults.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The name only, not a display name: on X11 a display name would be appended to the window's caption.
    QApplication::setApplicationName(QStringLiteral("VELT.Belbin"));
    applyRussianDefaults(application);

    MainWindow form(desktop::createDesktop);
    auto* aboutBox = new AboutBox(&form);
    form.attachAboutBox(*aboutBox);
    // Installed last, so that its filter sees the first paint before the window's own watchers do.
    installFirstPaintQuitForBenchmark(application);
    form.show();
    return QApplication::exec();
}
