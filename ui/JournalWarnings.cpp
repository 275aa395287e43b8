// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/JournalWarnings.h"

#include "ui/MainWindow.h"

// Turns each journal event into text for warnAtResult; the functions hold the window by reference
// and must not outlive it.
JournalWriterWarnings warningsShownBy(MainWindow& window) {
    return {
        &window,
        [&window](const QString& reason) {
            window.warnAtResult(QString::fromUtf8(ResultNotWrittenWarning).arg(reason));
        },
        [&window] { window.warnAtResult(QString::fromUtf8(ResultQueuedWarning)); },
        [&window](const QString& missing, const QString& reason) {
            // Both values go in with one call, so a "%2" inside the first is not replaced.
            window.warnAtResult(QString::fromUtf8(ResultWaitingWarning).arg(missing, reason));
        },
        [&window](const QString& what) { window.warnAtResult(QString::fromUtf8(JournalFileChangedWarning).arg(what)); },
        [&window] { window.warnAtResult(QString::fromUtf8(JournalKeyChangedWarning)); }};
}
