// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PercentileNorms.h"

#include "analysis/CountedTests.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace belbin::analysis {

using questionnaire::Band;
using questionnaire::RoleCount;

namespace {

// Turns counted test totals into percentile ranks, and ranks into the bands of a profile.
// normSetFromTests filters the tests, reduces them to one per code, counts each role's totals and
// hands the counts to normSetOf, which computes all ranks at once; later readings are plain
// lookups. normSetOfRanks takes ready ranks instead and leaves the distributions empty. Roles
// count from 1 and totals from 0, and the index helpers only assert this, so in a build without
// asserts the callers must keep the ranges.
std::size_t roleIndex(int role) {
    assert(role >= 1 && role <= RoleCount);
    return static_cast<std::size_t>(role - 1);
}

std::size_t totalIndex(int total) {
    assert(total >= 0 && total <= HighestTotal);
    return static_cast<std::size_t>(total);
}

int countOf(const TotalCounts& counts) {
    return std::accumulate(counts.begin(), counts.end(), 0);
}

PercentileTable percentilesOf(const TotalCounts& counts) {
    PercentileTable ranks{};
    for (int total = 0; total <= HighestTotal; ++total) {
        ranks[totalIndex(total)] = percentileRank(counts, total);
    }
    return ranks;
}

// A complete test's totals always are; a record that says otherwise is no test to compare with.
bool totalsInRange(const questionnaire::RoleScores& totals) {
    return std::ranges::all_of(totals, [](int total) { return total >= 0 && total <= HighestTotal; });
}

// Filtering comes before the choice of the latest test, so a later unfinished or unverified test
// cannot displace an earlier good one of the same code. The list's order is kept because it
// decides between equal starts.
std::vector<TestSummary> completeVerified(const std::vector<NormTest>& tests) {
    std::vector<TestSummary> summaries;
    for (const NormTest& test : tests) {
        if (test.complete && test.verified && totalsInRange(test.totals)) {
            summaries.push_back({test.code, test.start, true, test.totals});
        }
    }
    return summaries;
}

} // namespace

int percentileRank(const TotalCounts& counts, int total) {
    const std::size_t at = totalIndex(total);
    // The range stops before the total itself, so for total 0 it is empty and below is 0.
    const std::int64_t below = std::accumulate(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(at), 0);
    const std::int64_t equal = counts[at];
    const std::int64_t all = countOf(counts);
    // The number of tests is the divisor below. With 30 tests, 10 below and 10 equal, the result
    // is (2000 + 1000 + 30) / 60 = 50.
    assert(all > 0);
    // 100 * (B + E / 2) / N + 1/2, all over 2N, floored: half up without a fraction anywhere.
    return static_cast<int>((200 * below + 100 * equal + all) / (2 * all));
}

// The upper cut is tested first, so equal cuts leave no possible band. With the default cuts,
// ranks 70 and up are preferred, 30 to 69 possible, and 29 and below least preferred.
Band bandOf(int percentileRank, BandCuts cuts) {
    if (percentileRank >= cuts.upper) {
        return Band::Preferred;
    }
    return percentileRank >= cuts.lower ? Band::Possible : Band::LeastPreferred;
}

int NormSet::percentileRank(int role, int total) const {
    return ranks[roleIndex(role)][totalIndex(total)];
}

Band NormSet::band(int role, int total) const {
    return bandOf(percentileRank(role, total), cuts);
}

int NormSet::groupSize() const {
    // Each test adds one count to every role, so the first role's counts already sum to the size
    // of the group.
    return distributions ? countOf(distributions->front()) : 0;
}

NormSet normSetOf(const RoleDistributions& distributions, BandCuts cuts) {
    NormSet norms;
    for (int role = 1; role <= RoleCount; ++role) {
        norms.ranks[roleIndex(role)] = percentilesOf(distributions[roleIndex(role)]);
    }
    norms.cuts = cuts;
    norms.distributions = distributions;
    return norms;
}

NormSet normSetOfRanks(const RolePercentiles& ranks, BandCuts cuts) {
    return {ranks, cuts, std::nullopt};
}

std::string tooFewNormTestsMessage(const TooFewNormTests& tooFew) {
    return "для норм нужно не меньше " + std::to_string(MinNormTests) + " завершенных тестов, найдено " +
           std::to_string(tooFew.found);
}

NormSetResult normSetFromTests(const std::vector<NormTest>& tests, BandCuts cuts) {
    const std::vector<questionnaire::RoleScores> group = latestCompleteTotals(completeVerified(tests));
    // The minimum applies after the reduction to one test per code: 35 good tests from 28 codes
    // are refused, with 28 as the number found.
    if (std::ssize(group) < MinNormTests) {
        return TooFewNormTests{static_cast<int>(group.size())};
    }
    RoleDistributions distributions{};
    for (const questionnaire::RoleScores& totals : group) {
        for (int role = 1; role <= RoleCount; ++role) {
            ++distributions[roleIndex(role)][totalIndex(totals[roleIndex(role)])];
        }
    }
    return normSetOf(distributions, cuts);
}

ProfileReading readProfile(const questionnaire::RoleScores& totals, const NormSet& norms) {
    ProfileReading reading;
    const int sum = std::accumulate(totals.begin(), totals.end(), 0);
    for (int role = 1; role <= RoleCount; ++role) {
        const int total = totals[roleIndex(role)];
        // A share is taken of the actual sum, not of a fixed 70, and an all-zero profile gets 0
        // instead of a division by zero. A total of 14 out of 70 is 20 percent.
        reading.roles[roleIndex(role)] = {role, total, sum > 0 ? 100.0 * total / sum : 0.0,
                                          norms.percentileRank(role, total), norms.band(role, total)};
    }
    // The sort works on a copy, so that reading.roles stays in role order. It must be stable: the
    // copy starts in role order, and equal ranks keep it.
    std::array<RoleReading, RoleCount> byRank = reading.roles;
    std::ranges::stable_sort(byRank, std::greater<>{}, &RoleReading::percentileRank);
    for (const RoleReading& role : byRank) {
        // A reference to the list of the role's band is chosen here. As the roles arrive by
        // falling rank, each list ends up in that order without sorting of its own.
        auto& band = role.band == Band::Preferred  ? reading.preferred
                     : role.band == Band::Possible ? reading.possible
                                                   : reading.leastPreferred;
        band.push_back(role.role);
    }
    return reading;
}

} // namespace belbin::analysis
