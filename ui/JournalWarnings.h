#pragma once

// What the results journal tells the conductor on the station's result screen: that the result could not
// be kept, or that it waits on the station until the server is reachable again.

#include "JournalWriterModule.h"

class MainWindow;

namespace journal {
class StationJournal;
}

inline constexpr const char* ResultNotWrittenWarning = "Результат не записан в журнал: %1";
inline constexpr const char* ResultQueuedWarning =
    "Результат сохранен на станции и будет передан на сервер, когда он станет доступен";

// The journal's warnings as the window shows them, at the result.
JournalWriterWarnings warningsShownBy(MainWindow& window);

// The window reports each step of a test to the journal, and shows its warnings at the result.
void connectJournal(MainWindow& window, journal::StationJournal& results);
