// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace conductor {

// VELTJournal without a command: the window on the journal the station uses.
int runJournalWindow(int argc, char* argv[]);

} // namespace conductor
