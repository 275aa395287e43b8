// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the conductor's program tells when one of its files (an export, a report, a copy of the journal) cannot be
// written where it was asked to be: in Russian, with the cause and what to do, the same from every writer.

#include "journal/JournalError.h"
#include "journal/JournalLocation.h"

#include <QString>

namespace conductor {

// Why no file can be written at path as it stands (a folder, a device or a pipe is there), as a whole message
// naming path; empty when one can.
QString outputRefusal(const QString& path);

// A message naming path when it is one of the journal's files, under any name; empty when it is not (a journal
// on a server has none).
QString journalFileRefusal(const QString& path, const journal::JournalLocation& journal);

// Throws journal::JournalError (WriteFailed) with outputRefusal's message when there is one.
void refuseUnwritableOutput(const QString& path);

// The failure of writing path: the cause told by the C library's error number of the call that failed, naming the
// folder where the new file was being made, and what to do; the system's own text for an unusual cause.
journal::JournalError outputWriteFailed(const QString& path, int errorNumber, const QString& systemText);

} // namespace conductor
