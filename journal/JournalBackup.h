// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A copy of a journal that is safe to take while stations go on writing: consistent as of one moment, sealed as
// the journal is (no passphrase is needed and none is asked for), and a journal file this program opens.

#include "journal/JournalLocation.h"

#include <QString>

namespace journal {

// Writes the journal at location (a file or a server's database) as a new SQLite journal file at copy, where
// nothing may be yet. A file is copied with SQLite's VACUUM INTO, in one read transaction that never holds up a
// station's writes and leaves out the free pages, so nothing deleted comes along. A server's journal is read in
// one snapshot transaction and written row for row into the tables of a new journal file. A journal of an older
// version is upgraded first, as on every opening. Every failure is a JournalError; a failed copy leaves no file.
void copyJournal(const JournalLocation& location, const QString& copy);

} // namespace journal
