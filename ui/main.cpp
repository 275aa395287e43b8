// The program entry: the results journal when one has been set up, the main window, then the About box
// hidden, then the event loop until the main window closes. The program reads no command line.

#include "AboutBox.h"
#include "DesktopFactory.h"
#include "FirstPaintQuit.h"
#include "JournalLocation.h"
#include "JournalWarnings.h"
#include "MainWindow.h"
#include "RussianDefaults.h"
#include "StationJournal.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The name only, not a display name: on X11 a display name would be appended to the window's caption.
    QApplication::setApplicationName(QStringLiteral("VELT.Belbin"));
    applyRussianDefaults(application);

    // Made before the window and gone after it: the window reports to it until it closes. Where nobody set up
    // a journal there is none, and the station keeps nothing; a journal chosen but missing is said at the result.
    const std::unique_ptr<journal::StationJournal> results =
        journal::StationJournal::openForStation(journal::chooseJournalLocation());
    MainWindow form(desktop::createDesktop);
    if (results) {
        connectJournal(form, *results);
    }
    auto* aboutBox = new AboutBox(&form);
    form.attachAboutBox(*aboutBox);
    // Installed last, so that its filter sees the first paint before the window's own watchers do.
    installFirstPaintQuitForBenchmark(application);
    form.show();
    return QApplication::exec();
}
