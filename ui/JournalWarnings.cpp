#include "JournalWarnings.h"

#include "MainWindow.h"
#include "StationJournal.h"

void connectJournal(MainWindow& window, journal::StationJournal& results) {
    window.reportTo(results);
    QObject::connect(&results, &journal::StationJournal::writeFailed, &window, [&window](const QString& reason) {
        window.warnAtResult(QString::fromUtf8(ResultNotWrittenWarning).arg(reason));
    });
    QObject::connect(&results, &journal::StationJournal::resultQueued, &window,
                     [&window] { window.warnAtResult(QString::fromUtf8(ResultQueuedWarning)); });
}
