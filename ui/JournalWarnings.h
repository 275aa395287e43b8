// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the results journal tells the conductor on the station's result screen: that the rest of a test
// could not be kept, that it waits on the station until the server is reachable again, which steps wait on
// the station for a journal file that cannot be written now, that the journal file changed under the
// station during the test, or that the journal's key is not the one the station writes to.

#include "ui/JournalWriterModule.h"

class MainWindow;

namespace journal {
class StationJournal;
}

inline constexpr const char* ResultNotWrittenWarning = "Результат не записан в журнал: %1";
inline constexpr const char* ResultQueuedWarning =
    "Результат сохранен на станции и будет передан на сервер, когда он станет доступен";
inline constexpr const char* ResultWaitingWarning =
    "Результат записан в журнал не полностью: не записаны %1 (%2). Они сохранены на станции и будут дописаны в "
    "журнал сами, как только причина будет устранена; не удаляйте файл outbox.sqlite в папке данных станции.";
inline constexpr const char* JournalFileChangedWarning =
    "Журнал изменен другой программой во время теста: %1. Записанное до этого сохранено в файле журнала. Не "
    "перемещайте, не заменяйте и не удаляйте файлы журнала, пока станции работают.";
inline constexpr const char* JournalKeyChangedWarning =
    "Ключ журнала изменился: результат не записан. Обратитесь к проводящему тестирование.";

// The journal's warnings as the window shows them, at the result.
JournalWriterWarnings warningsShownBy(MainWindow& window);

// The window reports each step of a test to the journal, and shows its warnings at the result.
void connectJournal(MainWindow& window, journal::StationJournal& results);
