// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the preferred roles of a team's members cover the eight team roles. A member prefers the roles of his
// highest totals, or, read against a norm set, the roles whose totals fall in its preferred band.

#include "analysis/PercentileNorms.h"
#include "analysis/RolePreferences.h"

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace belbin::analysis {

inline constexpr int MinTeamSize = 2;
inline constexpr int MaxTeamSize = 200;

// One member: the code of the person and the totals of the test that counts for him.
struct Member {
    std::string code;
    questionnaire::RoleScores totals{};

    friend bool operator==(const Member&, const Member&) = default;
};

enum class TeamError { TooFewMembers, TooManyMembers, DuplicateCode };

struct TeamAnalysis {
    // preferredBy[r - 1]: the positions in the team of the members who prefer role r, in team order.
    std::array<std::vector<int>, questionnaire::RoleCount> preferredBy;
    // Role numbers in role order.
    std::vector<int> gaps;
    std::vector<int> crowded;
    int coveredCount = 0;
};

using TeamResult = std::variant<TeamAnalysis, TeamError>;

// Nobody in the team prefers the role.
bool isGap(int preferringCount);
// More than a third of the team and at least three people prefer the role.
bool isCrowded(int preferringCount, int teamSize);

// The roles a member with these totals (0..70 each) prefers, in role order: against norms when there are any.
std::vector<int> preferredRoles(const questionnaire::RoleScores& totals, const NormSet* norms = nullptr);

// Whether the member at position prefers the role, as the analysis counted him.
bool prefers(const TeamAnalysis& analysis, int position, int role);

// A team has 2 to 200 members with distinct codes; anything else is the error, and nothing is analysed.
TeamResult analyseTeam(const std::vector<Member>& team, const NormSet* norms = nullptr);

} // namespace belbin::analysis
