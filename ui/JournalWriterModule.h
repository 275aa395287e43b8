// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The station's writer of the results journal lives in the module belbin_journal_writer, together with the
// journal's libraries (Qt SQL with its drivers, libsodium): the station loads it right after its window's first
// frame, which needs none of them. The module finds the journal where one has been set up (the same places as
// before: the environment, the program's setting, the program's data folder) and opens its writer.

#include "testlogic/TestJournal.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// What the writer has to tell the conductor, delivered on the receiver's thread while the receiver exists.
struct JournalWriterWarnings {
    QPointer<QObject> receiver;
    std::function<void(const QString& reason)> writeFailed; // the reason is Russian and names no person
    std::function<void()> resultQueued;
    std::function<void(const QString& missingSteps, const QString& reason)> resultWaiting;
    std::function<void(const QString& what)> journalFileChanged;
    std::function<void()> journalKeyChanged;
};

// The writer of the journal that has been set up, or nothing where there is none. A module that cannot be
// loaded is a broken installation: it is told through writeFailed, since no result would reach a journal.
std::unique_ptr<belbin::TestJournal> loadJournalWriter(const JournalWriterWarnings& warnings);

// The one function the module exports, under this name: a new writer owned by the caller, or nothing.
using OpenJournalWriter = belbin::TestJournal* (*)(const JournalWriterWarnings& warnings);
inline constexpr char OpenJournalWriterSymbol[] = "belbin_openJournalWriter";
