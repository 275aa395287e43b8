// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the conductor's program remembers of each journal's audit: the last entry it saw or wrote, by the journal's
// id, in its settings. An audit whose last entries were cut off holds together by itself; only the remembered
// entry tells that it used to be longer.

#include "journal/AuditLog.h"

#include <QString>

namespace conductor {

class AuditMemory {
public:
    // The audit of the reader's journal, read, checked, and held against what this program saw of it before:
    // missing entries are its problem too. When it holds, what is seen now is remembered.
    static journal::AuditReading check(journal::JournalReader& reader);
    // After a change the program made itself: the entry it wrote is the last one seen.
    static void remember(const QByteArray& journalId, const journal::AuditHead& head);
    static journal::AuditHead remembered(const QByteArray& journalId);
};

// The action's name in Russian ("удаление тестов"); the key itself for an action this program does not know.
QString auditActionName(const QString& action);

} // namespace conductor
