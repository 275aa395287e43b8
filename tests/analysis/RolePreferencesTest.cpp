// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RolePreferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using belbin::analysis::RoleOrder;

// Checks, over a table of profiles, how eight role totals become a ranking and which roles count
// as preferred or least preferred. Each PreferenceCase holds one profile with its expected lists,
// and the single parameterised test runs once per case. The ranking goes from the highest total
// down, with ties in role order. The preferred roles hold the two highest distinct totals, except
// that the lowest total is never preferred.
struct PreferenceCase {
    std::string name;
    questionnaire::RoleScores totals;
    RoleOrder ranking;
    std::vector<int> preferred;
    std::vector<int> leastPreferred;
};

// GoogleTest finds this operator through the namespace of the type and prints the name for a
// failing case.
std::ostream& operator<<(std::ostream& out, const PreferenceCase& c) {
    return out << c.name;
}

class RolePreferencesTable : public ::testing::TestWithParam<PreferenceCase> {};

TEST_P(RolePreferencesTable, ranksAndPicksThePreferredAndTheLeastPreferredRoles) {
    const auto& c = GetParam();
    const auto preferences = belbin::analysis::rolePreferences(c.totals);

    // The free function and the ranking stored in the preferences must agree, ties included: 12,
    // 20, 20 puts roles 2 and 3 before role 1.
    EXPECT_EQ(belbin::analysis::rankRoles(c.totals), c.ranking);
    EXPECT_EQ(preferences.ranking, c.ranking);
    // Copying into vectors compares order as well as content, since preferred roles follow the
    // ranking and not their numbers.
    EXPECT_EQ(std::vector<int>(preferences.preferred().begin(), preferences.preferred().end()), c.preferred);
    EXPECT_EQ(std::vector<int>(preferences.leastPreferred().begin(), preferences.leastPreferred().end()),
              c.leastPreferred);
    EXPECT_EQ(preferences.prefersNone(), c.preferred.empty());
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        // Asking for all eight roles also catches one that is wrongly reported as preferred.
        EXPECT_EQ(preferences.prefers(role), std::ranges::find(c.preferred, role) != c.preferred.end())
            << "role " << role;
    }
}

// With only two distinct totals the lower one is least preferred and just the higher is preferred.
// When all totals are equal both lists are empty, whether the value is 0 or 5. The case names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Person, RolePreferencesTable,
    ::testing::Values(
        PreferenceCase{"allDistinctInRoleOrder", {25, 20, 10, 8, 4, 2, 1, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2}, {8}},
        PreferenceCase{"allDistinctOutOfOrder", {0, 5, 10, 15, 20, 8, 7, 6}, {5, 4, 3, 6, 7, 8, 2, 1}, {5, 4}, {1}},
        PreferenceCase{
            "tieAtTheHighestKeepsRoleOrder", {12, 20, 20, 5, 5, 3, 3, 2}, {2, 3, 1, 4, 5, 6, 7, 8}, {2, 3, 1}, {8}},
        PreferenceCase{
            "tieAtTheSecondHighest", {20, 15, 0, 15, 5, 5, 10, 0}, {1, 2, 4, 7, 5, 6, 3, 8}, {1, 2, 4}, {3, 8}},
        PreferenceCase{
            "tiesAtBothRanks", {30, 30, 5, 5, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4}, {5, 6, 7, 8}},
        PreferenceCase{"secondHighestJustAboveTheLowest",
                       {10, 10, 10, 10, 10, 10, 9, 1},
                       {1, 2, 3, 4, 5, 6, 7, 8},
                       {1, 2, 3, 4, 5, 6, 7},
                       {8}},
        PreferenceCase{"twoDistinctTotalsPreferOnlyTheHigher",
                       {10, 10, 10, 0, 10, 10, 10, 10},
                       {1, 2, 3, 5, 6, 7, 8, 4},
                       {1, 2, 3, 5, 6, 7, 8},
                       {4}},
        PreferenceCase{"twoDistinctTotalsWithTiesAtBoth",
                       {9, 8, 9, 8, 9, 8, 9, 8},
                       {1, 3, 5, 7, 2, 4, 6, 8},
                       {1, 3, 5, 7},
                       {2, 4, 6, 8}},
        PreferenceCase{"seventyOnOneRoleAndZeroElsewhere",
                       {0, 0, 0, 0, 0, 0, 0, 70},
                       {8, 1, 2, 3, 4, 5, 6, 7},
                       {8},
                       {1, 2, 3, 4, 5, 6, 7}},
        PreferenceCase{
            "oneZeroTotalIsTheLeastPreferred", {14, 12, 10, 0, 10, 8, 8, 8}, {1, 2, 3, 5, 6, 7, 8, 4}, {1, 2}, {4}},
        PreferenceCase{"allZeroPrefersNone", {0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {}},
        PreferenceCase{
            "allEqualIncompleteTestPrefersNone", {5, 5, 5, 5, 5, 5, 5, 5}, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {}}),
    [](const auto& info) { return info.param.name; });

} // namespace
