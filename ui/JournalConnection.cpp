// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/JournalWarnings.h"

#include "ui/JournalWarningsForwarding.h"
#include "ui/MainWindow.h"

// Links window and journal both ways; the window is the warnings' receiver, so destroying it
// disconnects them.
void connectJournal(MainWindow& window, journal::StationJournal& results) {
    window.reportTo(results);
    forwardJournalWarnings(results, warningsShownBy(window));
}
