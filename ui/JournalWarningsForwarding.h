// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/StationJournal.h"
#include "ui/JournalWriterModule.h"

// The journal's signals to the warnings of its station.
inline void forwardJournalWarnings(journal::StationJournal& results, const JournalWriterWarnings& warnings) {
    // With the receiver as context object, a signal emitted on another thread is queued to the
    // receiver's thread, and destroying the receiver drops the connection. Each connection stores
    // its own copy of the function, so the struct need not outlive this call.
    QObject::connect(&results, &journal::StationJournal::writeFailed, warnings.receiver.data(), warnings.writeFailed);
    QObject::connect(&results, &journal::StationJournal::resultQueued, warnings.receiver.data(), warnings.resultQueued);
    QObject::connect(&results, &journal::StationJournal::resultWaiting, warnings.receiver.data(),
                     warnings.resultWaiting);
    QObject::connect(&results, &journal::StationJournal::journalFileChanged, warnings.receiver.data(),
                     warnings.journalFileChanged);
    QObject::connect(&results, &journal::StationJournal::journalKeyChanged, warnings.receiver.data(),
                     warnings.journalKeyChanged);
}
