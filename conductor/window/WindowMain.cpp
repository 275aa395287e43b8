// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/WindowMain.h"

#include "common/RussianDefaults.h"
#include "common/SettingsKeys.h"
#include "conductor/window/JournalWindow.h"
#include "journal/JournalLocation.h"

#include <QApplication>
#include <QTimer>

namespace conductor {

int runJournalWindow(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(settings::Organisation);
    QApplication::setApplicationName(settings::ConductorApplication);
    applyRussianDefaults(application);
    JournalWindow window;
    window.show();
    // Asked once the window is on screen, so that the passphrase dialog stands over it.
    QTimer::singleShot(0, &window, [&window] { window.openJournal(journal::resolveJournalLocation()); });
    return QApplication::exec();
}

} // namespace conductor
