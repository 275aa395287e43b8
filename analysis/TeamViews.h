// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a team is seen: by its members' own totals, by what their observers saw, or by both at once. The team
// analysis reads whole totals, so a mean is rounded half up to whole points:
//   self 20, observers 15 and 10 (mean 12,5): observers' view 13, combined (20 + 12,5) / 2 = 16,25 -> 16.

#include "analysis/TeamAnalysis.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace belbin::analysis {

enum class TeamView { Self, Observers, Combined };

// "self", "observers", "combined": the names a command line gives them; nothing for any other text.
std::optional<TeamView> teamViewNamed(std::string_view name);

// A member as the team counts him: his own totals and his observers' assessments (none or more).
struct AssessedMember {
    std::string code;
    questionnaire::RoleScores self{};
    std::vector<questionnaire::RoleScores> observers;
};

struct ViewedTeam {
    std::vector<Member> members;
    // The codes of the members no observer assessed, in team order: left out of the observers' view, counted by
    // their own totals in the combined one.
    std::vector<std::string> withoutObservers;
};

// The members with the totals of the view, in the order given.
ViewedTeam teamInView(const std::vector<AssessedMember>& team, TeamView view);

} // namespace belbin::analysis
