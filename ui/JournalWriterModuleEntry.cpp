// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of the module belbin_journal_writer, loaded by the station after its window's first frame.

#include "journal/JournalLocation.h"
#include "ui/JournalWarningsForwarding.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT belbin::TestJournal* belbin_openJournalWriter(const JournalWriterWarnings& warnings) {
    std::unique_ptr<journal::StationJournal> results =
        journal::StationJournal::openForStation(journal::chooseJournalLocation());
    if (results) {
        forwardJournalWarnings(*results, warnings);
    }
    return results.release();
}
