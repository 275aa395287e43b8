#pragma once

#include <QString>

namespace journal {

// Where the station and the conductor's program look for the journal, in this order: the environment
// variable VELT_JOURNAL, the setting journal/location of the program (organisation "VELT", application
// "VELTBelbin"), the file journal.sqlite in the program's data folder.
QString resolveJournalLocation();

// The program's data folder is computed here rather than taken from the running application's names, so
// that the station and the conductor's program (another application) find the same file.
QString defaultJournalPath();

inline constexpr const char* LocationVariable = "VELT_JOURNAL";
inline constexpr const char* LocationSetting = "journal/location";

} // namespace journal
