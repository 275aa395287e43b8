// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RolePreferences.h"

#include <algorithm>
#include <numeric>

namespace belbin::analysis {

namespace {

// Roles count from 1 and array slots from 0, so role 1 reads slot 0. The index is not checked: a
// role outside 1..8 reads past the array.
int totalOf(const questionnaire::RoleScores& totals, int role) {
    return totals[static_cast<std::size_t>(role - 1)];
}

int countAtLeast(const questionnaire::RoleScores& totals, int bound) {
    return static_cast<int>(std::count_if(totals.begin(), totals.end(), [bound](int t) { return t >= bound; }));
}

} // namespace

// The roles start out as 1..8 and the sort is stable, which is what keeps tied roles ascending; an
// unstable sort could shuffle them.
RoleOrder rankRoles(const questionnaire::RoleScores& totals) {
    RoleOrder roles{};
    std::iota(roles.begin(), roles.end(), 1);
    std::stable_sort(roles.begin(), roles.end(),
                     [&totals](int a, int b) { return totalOf(totals, a) > totalOf(totals, b); });
    return roles;
}

RolePreferences rolePreferences(const questionnaire::RoleScores& totals) {
    RolePreferences preferences{.ranking = rankRoles(totals)};
    const int highest = totalOf(totals, preferences.ranking.front());
    const int lowest = totalOf(totals, preferences.ranking.back());
    // This must come before the search below, which would find no total under the highest and
    // dereference the end iterator.
    if (highest == lowest) {
        return preferences;
    }
    const int secondHighest = totalOf(
        totals, *std::ranges::find_if(preferences.ranking, [&](int role) { return totalOf(totals, role) < highest; }));
    // The second-highest total is preferred only while it stays above the lowest one.
    const int preferredBound = secondHighest > lowest ? secondHighest : highest;
    // Counting by a bound takes in every tie: totals 20 15 15 10 5 5 0 0 give the bound 15 and the
    // count 3, the first three places of the descending ranking.
    preferences.preferredCount = countAtLeast(totals, preferredBound);
    // Totals are whole, so lowest + 1 counts all roles above the lowest: here 8 - 6 = 2.
    preferences.leastPreferredCount = questionnaire::RoleCount - countAtLeast(totals, lowest + 1);
    return preferences;
}

std::span<const int> RolePreferences::preferred() const& {
    return std::span(ranking).first(static_cast<std::size_t>(preferredCount));
}

std::span<const int> RolePreferences::leastPreferred() const& {
    return std::span(ranking).last(static_cast<std::size_t>(leastPreferredCount));
}

bool RolePreferences::prefers(int role) const {
    return std::ranges::find(preferred(), role) != preferred().end();
}

} // namespace belbin::analysis
