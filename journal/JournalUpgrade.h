// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a journal kept by an older program becomes one whose tests carry signatures: only the conductor upgrades it,
// once the passphrase opened its key, so that nobody else can vouch for what was written before. In one
// transaction the new tables and columns are made, every earlier test is checked as a reading checks it (its
// totals against its answers, its steps whole or not), and each that passes is accepted with the conductor's
// signature over its rows as they are; one that fails is kept unsigned. The stations that wrote before ask to be
// approved, and the audit's first entry says what the upgrade did.

namespace journal {

class JournalReader;

struct UpgradeCounts {
    int accepted = 0;
    int notAccepted = 0;
    int stations = 0; // the stations that wrote before, now waiting to be approved
};

class JournalUpgrade {
public:
    // Upgrades the journal the reader opened, when it is older and may be changed; nothing when it is not older.
    // Every failure is a JournalError, and leaves the journal as it was.
    static UpgradeCounts run(JournalReader& reader);
};

} // namespace journal
