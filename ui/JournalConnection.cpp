#include "JournalWarnings.h"

#include "JournalWarningsForwarding.h"
#include "MainWindow.h"

void connectJournal(MainWindow& window, journal::StationJournal& results) {
    window.reportTo(results);
    forwardJournalWarnings(results, warningsShownBy(window));
}
