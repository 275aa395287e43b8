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
    QObject::connect(&results, &journal::StationJournal::resultWaiting, &window,
                     [&window](const QString& missing, const QString& reason) {
                         window.warnAtResult(QString::fromUtf8(ResultWaitingWarning).arg(missing, reason));
                     });
    QObject::connect(&results, &journal::StationJournal::journalFileChanged, &window, [&window](const QString& what) {
        window.warnAtResult(QString::fromUtf8(JournalFileChangedWarning).arg(what));
    });
}
