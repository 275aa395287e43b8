// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TeamAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using belbin::analysis::Member;
using belbin::analysis::TeamAnalysis;
using belbin::analysis::TeamError;

// Ten points on each given role and none elsewhere: exactly those roles are preferred.
questionnaire::RoleScores tenOn(std::initializer_list<int> roles) {
    // The braces set every total to 0, so the roles not listed stay there. As 0 is then the lowest
    // total, it is not preferred although it is the second highest. Listing all eight roles would
    // make the totals equal and leave nothing preferred.
    questionnaire::RoleScores totals{};
    for (const int role : roles) {
        totals[static_cast<std::size_t>(role - 1)] = 10;
    }
    return totals;
}

// The codes are distinct, so a team from here is not rejected as having duplicates. The roles
// repeat after eight members, which keeps the role number in range for a team of any size.
std::vector<Member> teamOf(int size) {
    std::vector<Member> team;
    for (int i = 0; i < size; ++i) {
        team.push_back({"K" + std::to_string(i), tenOn({1 + i % questionnaire::RoleCount})});
    }
    return team;
}

TeamAnalysis analysed(const belbin::analysis::TeamResult& result) {
    const auto* analysis = std::get_if<TeamAnalysis>(&result);
    // An ASSERT macro cannot be used in a function that returns a value. A rejected team is
    // therefore recorded as a failure and an empty analysis returned, so that the caller does not
    // dereference null.
    EXPECT_NE(analysis, nullptr) << "the team was rejected";
    return analysis ? *analysis : TeamAnalysis{};
}

struct CrowdedCase {
    int preferring;
    int teamSize;
    bool crowded;
};

// Both conditions must hold. 66 of 200 is 198 against 200 when multiplied by three and not
// crowded, 67 gives 201 and is. 2 of 3 is well over a third but still only two people.
TEST(IsCrowded, needsMoreThanAThirdAndAtLeastThreePeople) {
    const CrowdedCase cases[] = {
        {3, 9, false}, {4, 9, true}, // exactly a third is not enough
        {2, 6, false}, {3, 6, true}, // more than a third, but three people are needed
        {2, 3, false}, {3, 3, true},     {2, 2, false},   {3, 10, false},
        {4, 10, true}, {66, 200, false}, {67, 200, true}, {0, 2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(belbin::analysis::isCrowded(c.preferring, c.teamSize), c.crowded)
            << c.preferring << " of " << c.teamSize;
    }
}

struct SizeCase {
    int size;
    // Empty when a team of this size is accepted.
    std::optional<TeamError> error;
};

// Both limits are tested from either side: 1 and 2, 200 and 201.
TEST(AnalyseTeam, acceptsTwoToTwoHundredMembers) {
    const SizeCase cases[] = {
        {0, TeamError::TooFewMembers}, {1, TeamError::TooFewMembers},    {2, std::nullopt},
        {200, std::nullopt},           {201, TeamError::TooManyMembers},
    };
    for (const auto& c : cases) {
        const auto result = belbin::analysis::analyseTeam(teamOf(c.size));
        if (c.error) {
            // The assertion stops the test here, because std::get would throw on the wrong
            // alternative.
            ASSERT_TRUE(std::holds_alternative<TeamError>(result)) << c.size << " members";
            EXPECT_EQ(std::get<TeamError>(result), *c.error) << c.size << " members";
        } else {
            EXPECT_TRUE(std::holds_alternative<TeamAnalysis>(result)) << c.size << " members";
        }
    }
}

TEST(AnalyseTeam, rejectsTwoMembersWithOneCode) {
    auto team = teamOf(5);
    // The two equal codes are not neighbours, so comparing adjacent members alone would miss them.
    // The size of five is allowed, which leaves the code as the only reason to reject.
    team[3].code = team[1].code;
    const auto result = belbin::analysis::analyseTeam(team);
    ASSERT_TRUE(std::holds_alternative<TeamError>(result));
    EXPECT_EQ(std::get<TeamError>(result), TeamError::DuplicateCode);
}

// Nine members: role 1 and 2 preferred by four (crowded), role 3 by exactly a third (three, not crowded),
// role 4 by two; one member has all totals equal and prefers nothing.
class NineMemberTeam : public ::testing::Test {
protected:
    const std::vector<Member> team = {
        {"A", {30, 20, 5, 5, 5, 5, 0, 0}},
        {"B", tenOn({1, 2})},
        {"C", {20, 5, 20, 5, 5, 5, 5, 5}},
        {"D", tenOn({1})},
        {"E", tenOn({2})},
        {"F", tenOn({2, 4})},
        {"G", {5, 5, 5, 5, 5, 5, 5, 5}},
        {"H", tenOn({3, 4})},
        {"I", tenOn({3})},
    };
    // Must stay declared after team: members are initialised in declaration order, and this one
    // reads team.
    const TeamAnalysis analysis = analysed(belbin::analysis::analyseTeam(team));
};

// The lists hold positions in the team counted from 0, while the outer index is the role number
// minus one. C has 20 on roles 1 and 3 and 5 elsewhere; as 5 is the lowest total, C appears under
// those two roles only.
TEST_F(NineMemberTeam, listsWhoPrefersEachRoleInTeamOrder) {
    const std::array<std::vector<int>, questionnaire::RoleCount> expected = {{
        {0, 1, 2, 3},
        {0, 1, 4, 5},
        {2, 7, 8},
        {5, 7},
        {},
        {},
        {},
        {},
    }};
    EXPECT_EQ(analysis.preferredBy, expected);
}

TEST_F(NineMemberTeam, namesGapsCrowdedRolesAndTheCoveredCount) {
    // A gap is a role that nobody prefers, so gaps and covered roles together make eight.
    EXPECT_EQ(analysis.gaps, (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(analysis.crowded, (std::vector<int>{1, 2}));
    EXPECT_EQ(analysis.coveredCount, 4);
}

// All zeros and all sevens are treated alike: equal totals express no preference.
TEST(AnalyseTeam, membersWhoPreferNothingLeaveEveryRoleAGap) {
    const std::vector<Member> team = {{"A", {}}, {"B", {7, 7, 7, 7, 7, 7, 7, 7}}};
    const auto analysis = analysed(belbin::analysis::analyseTeam(team));
    EXPECT_EQ(analysis.coveredCount, 0);
    EXPECT_EQ(analysis.gaps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(analysis.crowded.empty());
}

TEST(AnalyseTeam, threeOfThreeCrowdEveryRoleTheyAllPrefer) {
    const std::vector<Member> team = {
        {"A", tenOn({1, 2, 3, 4, 5, 6, 7})}, {"B", tenOn({1, 2, 3, 4, 5, 6, 7})}, {"C", tenOn({1, 2, 3, 4, 5, 6, 7})}};
    const auto analysis = analysed(belbin::analysis::analyseTeam(team));
    EXPECT_EQ(analysis.coveredCount, 7);
    EXPECT_EQ(analysis.gaps, (std::vector<int>{8}));
    EXPECT_EQ(analysis.crowded, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

// Against norms a member prefers the roles of his preferred band, however many they are, and not merely his
// highest totals: here a rank of 5 per point, so every total from 14 is preferred with the cuts 70 and 30.
TEST(AnalyseTeam, againstNormsCountsTheRolesInTheirPreferredBand) {
    belbin::analysis::RolePercentiles ranks{};
    for (auto& role : ranks) {
        for (std::size_t total = 0; total < role.size(); ++total) {
            role[total] = std::min(100, 5 * static_cast<int>(total));
        }
    }
    const belbin::analysis::NormSet norms = belbin::analysis::normSetOfRanks(ranks);
    // A's 14 points rank at 70 and are just preferred, 13 rank at 65 and are not. B's sevens rank
    // at 35, so only the 21 points on role 8 count.
    const std::vector<Member> team = {{"A", {14, 13, 0, 0, 0, 0, 0, 43}}, {"B", {7, 7, 7, 7, 7, 7, 7, 21}}};
    const auto analysis = analysed(belbin::analysis::analyseTeam(team, &norms));
    EXPECT_EQ(analysis.preferredBy[0], (std::vector<int>{0}));
    EXPECT_TRUE(analysis.preferredBy[1].empty());
    EXPECT_EQ(analysis.preferredBy[7], (std::vector<int>{0, 1}));
    EXPECT_EQ(analysis.coveredCount, 2);
    // The member is given by position from 0, the role by its number from 1.
    EXPECT_TRUE(belbin::analysis::prefers(analysis, 0, 1));
    EXPECT_FALSE(belbin::analysis::prefers(analysis, 1, 1));
    EXPECT_TRUE(belbin::analysis::prefers(analysis, 1, 8));

    // Middling totals are the highest of their member, but in no norm group's preferred band.
    const questionnaire::RoleScores middling{10, 10, 10, 10, 10, 10, 5, 5};
    EXPECT_FALSE(belbin::analysis::preferredRoles(middling).empty());
    // Ten points rank at 50, below the upper cut of 70. Without norms the same ten points are the
    // highest total and therefore preferred.
    EXPECT_TRUE(belbin::analysis::preferredRoles(middling, &norms).empty());
    EXPECT_EQ(belbin::analysis::preferredRoles(team[0].totals, &norms), (std::vector<int>{1, 8}));
}

} // namespace
