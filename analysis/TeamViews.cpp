// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TeamViews.h"

#include "analysis/ObserverComparison.h"

namespace belbin::analysis {

namespace {

// Per role (self + mean of the observers) / 2, half up: in integers, as (n * self + sum) / (2 * n).
questionnaire::RoleScores combinedTotals(const AssessedMember& member) {
    // The count is a divisor below, so the member must have at least one observer; teamInView
    // handles members without any before it calls this.
    const auto count = static_cast<int>(member.observers.size());
    questionnaire::RoleScores combined = member.self;
    for (std::size_t i = 0; i < combined.size(); ++i) {
        int sum = 0;
        for (const questionnaire::RoleScores& totals : member.observers) {
            sum += totals[i];
        }
        // Adding count, half the divisor, before the truncating division rounds half up for totals
        // of 0 or more. Self 20 with observers 15 and 10: (40 + 25 + 2) / 4 = 16.
        combined[i] = (count * member.self[i] + sum + count) / (2 * count);
    }
    return combined;
}

} // namespace

std::optional<TeamView> teamViewNamed(std::string_view name) {
    if (name == "self") {
        return TeamView::Self;
    }
    if (name == "observers") {
        return TeamView::Observers;
    }
    if (name == "combined") {
        return TeamView::Combined;
    }
    return std::nullopt;
}

// The self view is settled first, so it ignores observers and leaves withoutObservers empty.
ViewedTeam teamInView(const std::vector<AssessedMember>& team, TeamView view) {
    ViewedTeam viewed;
    for (const AssessedMember& member : team) {
        if (view == TeamView::Self) {
            viewed.members.push_back({member.code, member.self});
        } else if (member.observers.empty()) {
            viewed.withoutObservers.push_back(member.code);
            if (view == TeamView::Combined) {
                viewed.members.push_back({member.code, member.self});
            }
        } else {
            // The combined view starts from the raw observer totals: rounding their mean first
            // would turn 20 and 12.5 into 20 and 13, and so into 17 instead of 16.
            viewed.members.push_back(
                {member.code, view == TeamView::Observers ? roundedMeans(member.observers) : combinedTotals(member)});
        }
    }
    return viewed;
}

} // namespace belbin::analysis
