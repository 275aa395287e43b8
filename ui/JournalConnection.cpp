// SPDX-License-Identifier: GPL-3.0-or-later
#include "JournalWarnings.h"

#include "JournalWarningsForwarding.h"
#include "MainWindow.h"

void connectJournal(MainWindow& window, journal::StationJournal& results) {
    window.reportTo(results);
    forwardJournalWarnings(results, warningsShownBy(window));
}
