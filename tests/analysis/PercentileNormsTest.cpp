// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PercentileNorms.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace belbin::analysis;
using questionnaire::Band;

// Verifies percentile ranks, the bands cut from them, norm sets built from a group of tests, and
// the reading of one profile against such a set. Small hand-computed groups fix the rounding and
// the membership rules, then a pseudo-random group is checked against a slower, independent
// calculation. The helpers build the inputs: countsOf turns a sparse map into a full table, where
// totals left out count zero and a key must be a valid index, while test and distinctCodes produce
// group members with recognisable totals.
TotalCounts countsOf(const std::map<int, int>& countAtTotal) {
    TotalCounts counts{};
    for (const auto& [total, count] : countAtTotal) {
        counts[static_cast<std::size_t>(total)] = count;
    }
    return counts;
}

struct RankCase {
    const char* name;
    std::map<int, int> group; // total -> how many of the group have it
    int total;
    int rank;
};

// The rank is 100 * (below + ties / 2) / N. For a total of 2 in the first group that is 100 * 5 /
// 30 = 16.67, so 17; for 7 it is 100 * 20 / 30 = 66.67, so 67. A total nobody has contributes no
// ties.
TEST(PercentileRank, isHalfTheTiesAboveThoseBelowRoundedHalfUp) {
    const std::vector<RankCase> cases = {
        // N = 30: 10 at each of 2, 5 and 9.
        {"belowEveryone", {{2, 10}, {5, 10}, {9, 10}}, 0, 0},
        {"lowestTieIsHalfItsShare", {{2, 10}, {5, 10}, {9, 10}}, 2, 17},
        {"middleTie", {{2, 10}, {5, 10}, {9, 10}}, 5, 50},
        {"betweenTotalsCountsOnlyThoseBelow", {{2, 10}, {5, 10}, {9, 10}}, 7, 67},
        {"highestTieRoundsDown", {{2, 10}, {5, 10}, {9, 10}}, 9, 83},
        {"aboveEveryone", {{2, 10}, {5, 10}, {9, 10}}, 70, 100},
        // Exact halves go up: 12.5, 0.5, 99.5.
        {"exactHalfGoesUp", {{0, 5}, {10, 35}}, 1, 13},
        {"halfOfOneInTwoHundred", {{0, 1}, {10, 199}}, 5, 1},
        {"halfBelowTheTop", {{0, 198}, {70, 2}}, 70, 100},
        {"justBelowAHalfGoesDown", {{0, 1}, {10, 200}}, 5, 0},
        {"oneAtTheTopOfThirty", {{0, 29}, {70, 1}}, 70, 98},
        {"everyoneTiedIsTheMiddle", {{14, 30}}, 14, 50},
        {"everyoneAtZero", {{0, 30}}, 0, 50},
        {"everyoneAtSeventy", {{70, 30}}, 70, 50},
        {"zeroWithOthersAbove", {{0, 3}, {40, 27}}, 0, 5},
    };
    for (const RankCase& c : cases) {
        EXPECT_EQ(percentileRank(countsOf(c.group), c.total), c.rank) << c.name;
    }
}

// A rank equal to the upper cut is preferred and one equal to the lower cut is not least
// preferred. With both cuts at 50 the middle band is empty: 50 is preferred and 49 already least
// preferred. Empty braces take the default cuts, which act here as 70 and 30.
TEST(Band, isSplitAtTheCutPointsTheUpperOneIncluded) {
    struct Case {
        int rank;
        BandCuts cuts;
        Band band;
    };
    const std::vector<Case> cases = {
        {100, {}, Band::Preferred},
        {70, {}, Band::Preferred},
        {69, {}, Band::Possible},
        {30, {}, Band::Possible},
        {29, {}, Band::LeastPreferred},
        {0, {}, Band::LeastPreferred},
        {80, {80, 20}, Band::Preferred},
        {79, {80, 20}, Band::Possible},
        {19, {80, 20}, Band::LeastPreferred},
        {50, {50, 50}, Band::Preferred},
        {49, {50, 50}, Band::LeastPreferred},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bandOf(c.rank, c.cuts), c.band) << c.rank << " with cuts " << c.cuts.upper << "/" << c.cuts.lower;
    }
    EXPECT_EQ(questionnaire::bandName(Band::Preferred), "предпочитаемая");
    EXPECT_EQ(questionnaire::bandName(Band::Possible), "возможная");
    EXPECT_EQ(questionnaire::bandName(Band::LeastPreferred), "наименее предпочитаемая");
}

// Totals that tell the tests apart: role 1 gets the tag, role 2 the rest of 70.
questionnaire::RoleScores tagged(int tag) {
    return {tag, 70 - tag, 0, 0, 0, 0, 0, 0};
}

// The defaults describe a test that counts, so a call spells out only the flag that disqualifies
// it.
NormTest test(std::string code, std::int64_t start, int tag, bool complete = true, bool verified = true) {
    return {std::move(code), start, complete, verified, tagged(tag)};
}

std::vector<NormTest> distinctCodes(int count) {
    std::vector<NormTest> tests;
    for (int i = 0; i < count; ++i) {
        // The start grows with the index. The remainder keeps the tag within 0 to 70, so that both
        // totals made by tagged stay in range for any count.
        tests.push_back(test("К-" + std::to_string(i), i, i % 71));
    }
    return tests;
}

// Each case adds one test to 29 good ones, so that single test decides whether the minimum of 30
// is met. The out-of-range profile 71 and -1 still sums to 70, so a check of the sum alone would
// let it through.
TEST(NormSetFromTests, needsThirtyCodesWithACompleteVerifiedTest) {
    struct Case {
        const char* name;
        std::vector<NormTest> extra;
        int found; // 0 when the set is built
    };
    const std::vector<Case> cases = {
        {"thirtyIsEnough", {test("last", 0, 1)}, 0},
        {"aRetestIsNoNewMember", {test("К-0", 100, 1)}, 29},
        {"anIncompleteTestIsNoMember", {test("last", 0, 1, false)}, 29},
        {"anUnverifiedTestIsNoMember", {test("last", 0, 1, true, false)}, 29},
        {"totalsOutOfRangeAreNoTest", {{"last", 0, true, true, {71, -1, 0, 0, 0, 0, 0, 0}}}, 29},
    };
    for (const Case& c : cases) {
        std::vector<NormTest> tests = distinctCodes(29);
        tests.insert(tests.end(), c.extra.begin(), c.extra.end());
        const NormSetResult result = normSetFromTests(tests);
        if (c.found == 0) {
            ASSERT_TRUE(std::holds_alternative<NormSet>(result)) << c.name;
            EXPECT_EQ(std::get<NormSet>(result).groupSize(), 30) << c.name;
        } else {
            // Comparing the whole variant checks the kind of result and the number found at once.
            EXPECT_EQ(result, NormSetResult(TooFewNormTests{c.found})) << c.name;
        }
    }
    EXPECT_EQ(tooFewNormTestsMessage({12}), "для норм нужно не меньше 30 завершенных тестов, найдено 12");
}

TEST(NormSetFromTests, countsTheLatestCompleteVerifiedTestOfACode) {
    std::vector<NormTest> tests = distinctCodes(30);
    // К-0 was tested again later: 40 counts, the incomplete and the unverified ones after it do not.
    tests.push_back(test("К-0", 100, 40));
    tests.push_back(test("К-0", 200, 50, false));
    tests.push_back(test("К-0", 300, 60, true, false));
    // std::get throws if the group was too small, which fails the test before any figure is read.
    const NormSet norms = std::get<NormSet>(normSetFromTests(tests, {80, 20}));
    EXPECT_EQ(norms.groupSize(), 30);
    EXPECT_EQ(norms.cuts, (BandCuts{80, 20}));
    const TotalCounts& firstRole = norms.distributions->front();
    // The first test of К-0 had 0 points on role 1. Its replacement by the retest must remove that
    // count as well as add the one at 40.
    EXPECT_EQ(firstRole[0], 0);
    EXPECT_EQ(firstRole[40], 1);
    EXPECT_EQ(firstRole[50], 0);
    // Totals 1..29 once each and 40 once: 29 below 40.
    EXPECT_EQ(norms.percentileRank(1, 40), 98);
    // Nobody is left at 0 on role 1, and nobody reaches 70 on role 2, so these ranks are the two
    // extremes. On role 3 everyone has 0, and a group tied throughout ranks at 50.
    EXPECT_EQ(norms.percentileRank(1, 0), 0);
    EXPECT_EQ(norms.percentileRank(2, 70), 100);
    EXPECT_EQ(norms.percentileRank(3, 0), 50);
    EXPECT_EQ(norms.band(1, 40), Band::Preferred);
    EXPECT_EQ(norms.band(3, 0), Band::Possible);
}

// A profile of 70 points: seven topics of 10 points, each point to a random role.
questionnaire::RoleScores randomProfile(std::mt19937& random) {
    // The generator is taken by reference so that successive calls continue one sequence instead
    // of repeating a profile. The distribution includes both bounds, hence the minus one.
    questionnaire::RoleScores totals{};
    std::uniform_int_distribution<std::size_t> role(0, questionnaire::RoleCount - 1);
    for (int point = 0; point < 70; ++point) {
        ++totals[role(random)];
    }
    return totals;
}

// The whole rank k for which k - 1/2 <= 100 (B + E/2) / N < k + 1/2, found by trying each k.
int rankByTrying(const std::vector<int>& group, int x) {
    const auto n = static_cast<long>(group.size());
    long below = 0;
    long equal = 0;
    for (const int total : group) {
        below += total < x ? 1 : 0;
        equal += total == x ? 1 : 0;
    }
    for (long k = 0; k <= 100; ++k) {
        // Both inequalities are multiplied by 2N, which keeps the arithmetic in whole numbers and
        // exact at the halves. With N = 40, five below and no ties, the middle is 1000: k = 12
        // fails because 1000 < 1000 is false, and k = 13 holds because 25 * 40 = 1000.
        if ((2 * k - 1) * n <= 100 * (2 * below + equal) && 100 * (2 * below + equal) < (2 * k + 1) * n) {
            return static_cast<int>(k);
        }
    }
    // Reached for an empty group, where both sides are 0 and the strict comparison never holds.
    return -1;
}

TEST(NormSetFromTests, agreesWithRanksFoundByTryingOnOneHundredTwentyTests) {
    // A fixed seed makes a failure repeatable. The distribution may draw different numbers under
    // another standard library, which does no harm because the expected ranks come from the same
    // profiles.
    std::mt19937 random(20241225);
    std::vector<NormTest> tests;
    // 80 codes, half of them tested a second time, later; some tests were broken off or failed verification.
    for (int i = 0; i < 120; ++i) {
        // Indexes 80 to 119 map to the even codes 0 to 78, and since the index is also the start,
        // the second test is the later one.
        const int code = i < 80 ? i : (i - 80) * 2;
        tests.push_back({"К-" + std::to_string(code), i, i % 11 != 5, i % 13 != 7, randomProfile(random)});
    }
    // The group by the rule, found differently: the code's complete verified test of the latest start.
    std::map<std::string, const NormTest*> counting;
    for (const NormTest& t : tests) {
        // The contains check has to come first: operator[] would insert a null pointer for a new
        // code, and it would then be dereferenced. The stored pointers stay valid because tests no
        // longer grows.
        if (t.complete && t.verified && (!counting.contains(t.code) || counting[t.code]->start <= t.start)) {
            counting[t.code] = &t;
        }
    }
    const NormSet norms = std::get<NormSet>(normSetFromTests(tests));
    ASSERT_EQ(norms.groupSize(), static_cast<int>(counting.size()));
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        std::vector<int> group;
        for (const auto& [code, t] : counting) {
            group.push_back(t->totals[static_cast<std::size_t>(role - 1)]);
        }
        for (int x = 0; x <= HighestTotal; ++x) {
            EXPECT_EQ(norms.percentileRank(role, x), rankByTrying(group, x)) << "role " << role << ", total " << x;
        }
    }
}

TEST(ReadProfile, givesEachRoleItsShareRankAndBandAndTheBandsHighestRankFirst) {
    RolePercentiles ranks{};
    for (auto& table : ranks) {
        for (int x = 0; x <= HighestTotal; ++x) {
            table[static_cast<std::size_t>(x)] = std::min(100, 5 * x);
        }
    }
    // Role 6 ranks lower than the others at the same total, so a tie of totals is no tie of ranks.
    ranks[5][5] = 20;
    const NormSet norms = normSetOfRanks(ranks);
    EXPECT_EQ(norms.groupSize(), 0);
    // The totals sum to 70, so 14 points are a share of 20 percent. The ranks are 100, 70, 75, 30,
    // 25, 20, 15 and 10, which puts role 3 before role 2 among the preferred.
    const ProfileReading reading = readProfile({20, 14, 15, 6, 5, 5, 3, 2}, norms);
    EXPECT_EQ(reading.preferred, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(reading.possible, (std::vector<int>{4}));
    EXPECT_EQ(reading.leastPreferred, (std::vector<int>{5, 6, 7, 8}));
    const RoleReading& second = reading.roles[1];
    EXPECT_EQ(second.role, 2);
    EXPECT_EQ(second.total, 14);
    EXPECT_DOUBLE_EQ(second.share, 20.0);
    EXPECT_EQ(second.percentileRank, 70);
    EXPECT_EQ(second.band, Band::Preferred);
    EXPECT_EQ(reading.roles[5].percentileRank, 20);

    // With no points at all the share would be a division by zero; it is expected to be 0, and
    // every role ranks 0.
    const ProfileReading nothing = readProfile({}, norms);
    EXPECT_EQ(nothing.roles[0].share, 0.0);
    EXPECT_EQ(nothing.leastPreferred.size(), 8u);
}

} // namespace
