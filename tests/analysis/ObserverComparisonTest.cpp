// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ObserverComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using belbin::analysis::compareWithObservers;
using belbin::analysis::NormSet;
using belbin::analysis::ObserverComparison;
using questionnaire::Band;
using questionnaire::RoleScores;

// Checks how a person's own role totals are set against those given by observers. Three fixed
// profiles run through compareWithObservers, first without norms and then with them, and the tests
// read back the means, ranges, bands, role lists and the preliminary flag. Self, FirstObserver and
// SecondObserver are shared by the tests, so changing one number moves the expected values in
// several of them. Role numbers run from 1, while the arrays are indexed from 0.
const RoleScores Self{20, 15, 10, 10, 5, 5, 5, 0};
const RoleScores FirstObserver{10, 10, 20, 5, 5, 5, 10, 5};
const RoleScores SecondObserver{20, 10, 30, 0, 0, 0, 5, 5};

// Every role ranks a total x at `perPoint` times x, at most 100; with the usual cuts (70, 30) a total of 70 /
// perPoint or more is preferred and one below 30 / perPoint least preferred.
NormSet linearNorms(int perPoint) {
    belbin::analysis::RolePercentiles ranks{};
    for (auto& role : ranks) {
        for (std::size_t total = 0; total < role.size(); ++total) {
            // The cast gives std::min two arguments of the same type. With 5 per point the cap of
            // 100 is reached at a total of 20, with 4 per point at 25.
            role[total] = std::min(100, perPoint * static_cast<int>(total));
        }
    }
    return belbin::analysis::normSetOfRanks(ranks);
}

struct RoleCase {
    int role;
    double mean;
    int lowest;
    int highest;
};

TEST(ObserverComparison, givesEachRoleTheSelfTotalAndTheObserversMeanAndRange) {
    // No norms are passed here, so both bands must stay empty for every role. The mean is kept
    // unrounded in the comparison: role 4 has 5 and 0, which gives 2.5.
    const ObserverComparison comparison = compareWithObservers(Self, {FirstObserver, SecondObserver});
    const RoleCase cases[] = {
        {1, 15, 10, 20}, {2, 10, 10, 10}, {3, 25, 20, 30}, {4, 2.5, 0, 5},
        {5, 2.5, 0, 5},  {6, 2.5, 0, 5},  {7, 7.5, 5, 10}, {8, 5, 5, 5},
    };
    EXPECT_EQ(comparison.observerCount, 2);
    for (const RoleCase& c : cases) {
        const auto& role = comparison.roles[static_cast<std::size_t>(c.role - 1)];
        EXPECT_EQ(role.role, c.role);
        EXPECT_EQ(role.self, Self[static_cast<std::size_t>(c.role - 1)]) << "role " << c.role;
        EXPECT_DOUBLE_EQ(role.observersMean, c.mean) << "role " << c.role;
        EXPECT_EQ(role.observersLowest, c.lowest) << "role " << c.role;
        EXPECT_EQ(role.observersHighest, c.highest) << "role " << c.role;
        EXPECT_FALSE(role.selfBand.has_value());
        EXPECT_FALSE(role.observersBand.has_value());
    }
}

TEST(ObserverComparison, meansRoundHalfUpToWholePoints) {
    // Halves occur on purpose: roles 4 to 6 average 2.5 and become 3, role 7 averages 7.5 and
    // becomes 8.
    EXPECT_EQ(belbin::analysis::roundedMeans({FirstObserver, SecondObserver}), (RoleScores{15, 10, 25, 3, 3, 3, 8, 5}));
    EXPECT_EQ(
        belbin::analysis::roundedMeans({{1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 0, 0, 0}}),
        (RoleScores{0, 1, 2, 0, 0, 0, 0, 0})); // 1/3, 2/3, 5/3
}

struct DifferenceCase {
    std::string name;
    std::vector<RoleScores> observers;
    // When false, null is passed for both norm sets and each side prefers by its highest totals
    // instead of by bands.
    bool normed;
    std::vector<int> selfOnly;
    std::vector<int> observersOnly;
    std::vector<int> agreed;
};

// Agreement is judged on each observer's own profile, not on the mean. Without norms the first
// observer prefers roles 1, 2, 3 and 7 and the second 1 and 3, so 1 and 3 are agreed. In the last
// case the means favour 7 and 8, yet no role is preferred by both observers.
TEST(ObserverComparison, namesTheRolesThatOnlyOneSideSeesAndThoseAllObserversAgreeOn) {
    const NormSet selfNorms = linearNorms(5);     // preferred from 14 points
    const NormSet observerNorms = linearNorms(4); // preferred from 18 points
    const DifferenceCase cases[] = {
        {"two observers, highest totals", {FirstObserver, SecondObserver}, false, {2}, {3}, {1, 3}},
        // The observers' mean 15 10 25 ...: only role 3 reaches 18; the self reaches 14 on roles 1 and 2.
        {"two observers, each side its norms", {FirstObserver, SecondObserver}, true, {1, 2}, {3}, {3}},
        // One colleague's view is no agreement.
        {"one observer", {SecondObserver}, false, {2}, {3}, {}},
        {"the observers see what the self sees", {Self, Self, Self}, false, {}, {}, {1, 2}},
        {"the observers disagree among themselves",
         {{30, 0, 0, 0, 0, 0, 0, 40}, {0, 30, 0, 0, 0, 0, 40, 0}},
         false,
         {},
         {7, 8},
         {}},
    };
    for (const DifferenceCase& c : cases) {
        const ObserverComparison comparison = compareWithObservers(Self, c.observers, c.normed ? &selfNorms : nullptr,
                                                                   c.normed ? &observerNorms : nullptr);
        EXPECT_EQ(comparison.preferredBySelfOnly, c.selfOnly) << c.name;
        EXPECT_EQ(comparison.preferredByObserversOnly, c.observersOnly) << c.name;
        EXPECT_EQ(comparison.agreedPreferred, c.agreed) << c.name;
    }
}

// The same total can fall in different bands on the two sides. Role 7 shows that the rounded mean
// is what gets ranked: 7.5 becomes 8, and 8 * 4 = 32 is possible.
TEST(ObserverComparison, readsEachSideAgainstItsOwnNorms) {
    const NormSet selfNorms = linearNorms(5);
    const NormSet observerNorms = linearNorms(4);
    const ObserverComparison comparison =
        compareWithObservers(Self, {FirstObserver, SecondObserver}, &selfNorms, &observerNorms);
    struct BandCase {
        int role;
        Band self;
        Band observers;
    };
    // Self: preferred from 14, least below 6. Observers (rounded mean): preferred from 18, least below 8.
    const BandCase cases[] = {
        {1, Band::Preferred, Band::Possible},      {2, Band::Preferred, Band::Possible},
        {3, Band::Possible, Band::Preferred},      {4, Band::Possible, Band::LeastPreferred},
        {7, Band::LeastPreferred, Band::Possible}, {8, Band::LeastPreferred, Band::LeastPreferred},
    };
    for (const BandCase& c : cases) {
        const auto& role = comparison.roles[static_cast<std::size_t>(c.role - 1)];
        EXPECT_EQ(role.selfBand, c.self) << "role " << c.role;
        EXPECT_EQ(role.observersBand, c.observers) << "role " << c.role;
    }
}

TEST(ObserverComparison, isPreliminaryWithFewerThanFourObservers) {
    const struct {
        int observers;
        bool preliminary;
    } cases[] = {{1, true}, {3, true}, {4, false}, {7, false}};
    for (const auto& c : cases) {
        // Equal copies of one profile, so that only the number of observers differs between the
        // cases.
        const std::vector<RoleScores> observers(static_cast<std::size_t>(c.observers), FirstObserver);
        EXPECT_EQ(compareWithObservers(Self, observers).preliminary(), c.preliminary) << c.observers;
    }
}

} // namespace
