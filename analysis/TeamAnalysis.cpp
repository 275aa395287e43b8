// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TeamAnalysis.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace belbin::analysis {

namespace {

// The set holds views into the members' own strings, which outlive it, so no code is copied. Codes
// must match exactly to count as duplicates.
bool codesAreDistinct(const std::vector<Member>& team) {
    std::set<std::string_view> codes;
    for (const auto& member : team) {
        if (!codes.insert(member.code).second) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isGap(int preferringCount) {
    return preferringCount == 0;
}

// Multiplying instead of dividing keeps the third exact: of 12 members, 4 give 12 > 12 and are not
// a crowd, 5 give 15 > 12 and are. Two of 5 pass the share but fail the minimum of three.
bool isCrowded(int preferringCount, int teamSize) {
    return preferringCount * 3 > teamSize && preferringCount >= 3;
}

std::vector<int> preferredRoles(const questionnaire::RoleScores& totals, const NormSet* norms) {
    if (norms == nullptr) {
        const RolePreferences preferences = rolePreferences(totals);
        std::vector<int> roles(preferences.preferred().begin(), preferences.preferred().end());
        // The ranking puts the highest total first, so preferred roles may arrive as 5, 2; callers
        // are promised role order.
        std::ranges::sort(roles);
        return roles;
    }
    std::vector<int> roles;
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        if (norms->band(role, totals[static_cast<std::size_t>(role - 1)]) == questionnaire::Band::Preferred) {
            roles.push_back(role);
        }
    }
    return roles;
}

bool prefers(const TeamAnalysis& analysis, int position, int role) {
    const std::vector<int>& members = analysis.preferredBy[static_cast<std::size_t>(role - 1)];
    return std::ranges::find(members, position) != members.end();
}

// Size is checked before codes, so a team that is too large and also repeats a code reports
// TooManyMembers.
TeamResult analyseTeam(const std::vector<Member>& team, const NormSet* norms) {
    const auto size = static_cast<int>(team.size());
    if (size < MinTeamSize) {
        return TeamError::TooFewMembers;
    }
    if (size > MaxTeamSize) {
        return TeamError::TooManyMembers;
    }
    if (!codesAreDistinct(team)) {
        return TeamError::DuplicateCode;
    }
    TeamAnalysis analysis;
    // Walking the members in the outer loop leaves each role's list of positions ascending, which
    // is team order.
    for (int position = 0; position < size; ++position) {
        for (const int role : preferredRoles(team[static_cast<std::size_t>(position)].totals, norms)) {
            analysis.preferredBy[static_cast<std::size_t>(role - 1)].push_back(position);
        }
    }
    // Each role is either a gap or covered, so gaps.size() + coveredCount is 8. A crowded role is
    // also a covered one.
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const auto preferring = static_cast<int>(analysis.preferredBy[static_cast<std::size_t>(role - 1)].size());
        if (isGap(preferring)) {
            analysis.gaps.push_back(role);
        } else {
            ++analysis.coveredCount;
        }
        if (isCrowded(preferring, size)) {
            analysis.crowded.push_back(role);
        }
    }
    return analysis;
}

} // namespace belbin::analysis
