// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace conductor {

// The exit codes of VELTJournal, listed by --help.
enum ExitCode : int {
    Success = 0,
    Failure = 1,         // the journal or the output could not be read or written
    UsageError = 2,      // an unknown command or option, a missing or bad value, an output that cannot be one
    WrongPassphrase = 3, // (the current one for passphrase) nothing was read or written
    NotAJournal = 4,     // a damaged file or one that is not a journal; left untouched
    NewerJournal = 5,    // made by a newer program; left untouched
    JournalExists = 6,   // init found a file at the location; backup found a file at its output
    NoJournal = 7,       // nothing at the location
    NoSuchTest = 8,      // report, delete, forget-surname, team-name: no test of an id given; stations approve,
                         // revoke: no station of an id given; invite --withdraw: no such open invitation;
                         // nothing changed
    NoTeamMember = 9,    // team: a code without a complete test, or no test of that team name; stats: no such team
    FailedTests = 10,    // list, export, team, stats: a test failed its verification, marked, the rest written;
                         // report: none; audit: the audit's chain is broken (which entry, and why); stations
                         // list: a station's row was changed behind the program's back
    RefusedImport = 11,  // import, norms import: the file is refused (line, column and reason told); nothing written
    TooFewTests = 12,    // norms create: fewer complete, verified tests than norms need; nothing written
};

} // namespace conductor
