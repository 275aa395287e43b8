// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where both programs keep their settings: one organisation, a scope for each program, and every key in
// them. The conductor's program also writes where the stations find their journal, so the station's scope
// and key are named here for both. On Linux the station's scope is ~/.config/VELT/VELTBelbin.conf.

#include <QLatin1String>
#include <QSettings>

namespace settings {

inline constexpr QLatin1String Organisation("VELT");
inline constexpr QLatin1String StationApplication("VELTBelbin");
inline constexpr QLatin1String ConductorApplication("VELTJournal");

// In the station's scope: where the journal is, a file path or a server's address.
inline constexpr QLatin1String JournalLocationKey("journal/location");
// In the station's scope: the fingerprint of the journal's key (VELTJournal fingerprint) the station writes to
// from its first contact on; unset, it writes to the key it meets first.
inline constexpr QLatin1String JournalFingerprintKey("journal/fingerprint");
// In the station's scope: "observer" makes every test of the station an observer's assessment of a colleague (as
// the option --observer does); unset or anything else, the tests are self tests.
inline constexpr QLatin1String StationModeKey("station/mode");
// In the conductor's scope: the window's place and size, and the order, widths and sorting of its columns.
inline constexpr QLatin1String WindowGeometryKey("window/geometry");
inline constexpr QLatin1String TableHeaderKey("window/tableHeader");
// In the conductor's scope: the test page's address the window's invitations' links began with last.
inline constexpr QLatin1String InvitationPageKey("invitations/pageUrl");

// In the conductor's scope: the last entry of each journal's audit this program saw ("12 <hash in hex>"), under
// AuditHeadsGroup/<the journal's id in hex>, so that entries cut from the audit's end are found at the next look.
inline constexpr QLatin1String AuditHeadsGroup("audit");

inline QSettings station() {
    return QSettings(Organisation, StationApplication);
}

inline QSettings conductor() {
    return QSettings(Organisation, ConductorApplication);
}

} // namespace settings
