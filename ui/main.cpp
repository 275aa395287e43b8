// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: the main window, then the About box hidden, then the event loop until the main window
// closes; right after the window's first frame, Qt's Russian texts and the writer of the results journal when
// one has been set up. The command line and the station's mode setting say whether the station runs an observer's
// session.

#include "common/RussianDefaults.h"
#include "common/SettingsKeys.h"
#include "desktop/DesktopFactory.h"
#include "desktop/FirstFrameWatch.h"
#include "testlogic/SessionKind.h"
#include "ui/AboutBox.h"
#include "ui/FirstPaintQuit.h"
#include "ui/JournalWarnings.h"
#include "ui/JournalWriterModule.h"
#include "ui/MainWindow.h"

#include <QApplication>

#include <string>
#include <vector>

namespace {

// From the command line without the program's name (Qt's own options are gone already) and the setting.
questionnaire::Perspective chosenSessionKind() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    const std::string mode = settings::station().value(settings::StationModeKey).toString().toStdString();
    return belbin::sessionKindOf(views, mode);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The name only, not a display name: on X11 a display name would be appended to the window's caption.
    QApplication::setApplicationName(QStringLiteral("VELT.Belbin"));
    applyRussianFormats();

    // Declared before the window and gone after it: the window reports to it until it closes. Where nobody set
    // up a journal there is none, and the station keeps nothing; a journal chosen but missing is said at the
    // result.
    std::unique_ptr<belbin::TestJournal> results;
    MainWindow form(desktop::createDesktop);
    form.setSessionKind(chosenSessionKind());
    auto* aboutBox = new AboutBox(&form);
    form.attachAboutBox(*aboutBox);
    // The first frame, the empty start panel, needs neither Qt's texts (of dialogs not yet shown) nor the
    // journal; no test can begin before the event loop runs again.
    const desktop::FirstFrameWatch afterFirstFrame(form, [&] {
        loadQtTranslations(application);
        results = loadJournalWriter(warningsShownBy(form));
        if (results) {
            form.reportTo(*results);
        }
        form.journalSettled();
    });
    // Installed last, so that its filter sees the first paint before the window's own watchers do.
    installFirstPaintQuitForBenchmark(application);
    form.show();
    return QApplication::exec();
}
