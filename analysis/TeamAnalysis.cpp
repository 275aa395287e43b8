// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TeamAnalysis.h"

#include <set>
#include <string_view>

namespace belbin::analysis {

namespace {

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

bool isCrowded(int preferringCount, int teamSize) {
    return preferringCount * 3 > teamSize && preferringCount >= 3;
}

TeamResult analyseTeam(const std::vector<Member>& team) {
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
    for (int position = 0; position < size; ++position) {
        const auto preferences = rolePreferences(team[static_cast<std::size_t>(position)].totals);
        for (const int role : preferences.preferred()) {
            analysis.preferredBy[static_cast<std::size_t>(role - 1)].push_back(position);
        }
    }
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
