// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/TestListTexts.h"

#include "content/Questionnaire.h"

#include <cstdio>

namespace conductor {

// Turns a test's role totals and its duration in seconds into short texts, with no state shared
// between the two functions.
std::string preferredRolesInBrief(const questionnaire::RoleScores& totals) {
    const belbin::analysis::RolePreferences preferences = belbin::analysis::rolePreferences(totals);
    std::string text;
    int previousTotal = -1;
    for (const int role : preferences.preferred()) {
        // Roles are numbered from 1, the totals from 0.
        const int total = totals[static_cast<std::size_t>(role - 1)];
        if (!text.empty()) {
            // Only neighbours are compared, so tied roles must come one after another in
            // preferred().
            text += total == previousTotal ? " = " : "; ";
        }
        text += questionnaire::roleShortName(role);
        previousTotal = total;
    }
    return text;
}

std::string durationText(std::optional<int> seconds) {
    if (!seconds || *seconds < 0) {
        return {};
    }
    const int hours = *seconds / 3600;
    // For 3725 seconds, 3725 / 60 is 62 and 62 % 60 leaves 2 minutes after the full hour, giving
    // "1:02:05".
    const int minutes = *seconds / 60 % 60;
    const int rest = *seconds % 60;
    char text[32];
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", hours, minutes, rest);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d", minutes, rest);
    }
    return text;
}

} // namespace conductor
