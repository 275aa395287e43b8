// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a person's role totals mean against a norm group: the percentile rank of each total among the group's
// totals of that role, and the band it falls in.
//
// The percentile rank of a total x among N totals, B of them below x and E equal to it, is
// PR = 100 * (B + E / 2) / N, rounded half up to a whole number. It is computed in integers, so that a rank of
// exactly 12.5 (N = 40, B = 5, E = 0) always becomes 13, never 12 by a rounding of floating point:
//   N = 30, totals 2 (10 times), 5 (10 times), 9 (10 times):  PR(0) = 0, PR(2) = 17 (16.67), PR(5) = 50,
//   PR(7) = 67 (nobody at 7: B = 20), PR(9) = 83 (83.33), PR(70) = 100.
// A band splits the ranks at two cut points, upper and lower: PR >= upper is the preferred band,
// lower <= PR < upper the possible band, PR < lower the least preferred band.
//
// A norm set keeps the rank of every total 0..70 of each role. One built from tests also keeps the group's
// distributions; one read from a file of ranks (NormsCsv.h) has only the ranks, which is all a profile needs.

#include "content/Questionnaire.h"
#include "content/RoleAdvice.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace belbin::analysis {

inline constexpr int HighestTotal = 70;
inline constexpr std::size_t TotalValues = HighestTotal + 1;
// Fewer tests than this make ranks that say more about chance than about the group.
inline constexpr int MinNormTests = 30;

// TotalCounts[x]: how many of the group's tests have the total x for a role.
using TotalCounts = std::array<int, TotalValues>;
using RoleDistributions = std::array<TotalCounts, questionnaire::RoleCount>;
// PercentileTable[x]: the rank of total x, 0..100.
using PercentileTable = std::array<int, TotalValues>;
using RolePercentiles = std::array<PercentileTable, questionnaire::RoleCount>;

// The two cut points, 0 <= lower <= upper <= 100.
struct BandCuts {
    int upper = 70;
    int lower = 30;

    friend bool operator==(const BandCuts&, const BandCuts&) = default;
};

// The rank of total 0..70 among the counted totals; the counts hold at least one total.
int percentileRank(const TotalCounts& counts, int total);
questionnaire::Band bandOf(int percentileRank, BandCuts cuts);

struct NormSet {
    RolePercentiles ranks{};
    BandCuts cuts;
    // The norm group's, when the set was built from tests.
    std::optional<RoleDistributions> distributions;

    // Role 1..8, total 0..70.
    int percentileRank(int role, int total) const;
    questionnaire::Band band(int role, int total) const;
    // How many tests the group had; 0 when only the ranks are known.
    int groupSize() const;

    friend bool operator==(const NormSet&, const NormSet&) = default;
};

// Every role's counts hold at least one total.
NormSet normSetOf(const RoleDistributions& distributions, BandCuts cuts = {});
NormSet normSetOfRanks(const RolePercentiles& ranks, BandCuts cuts = {});

// One test of the journal, reduced to what a norm group needs.
struct NormTest {
    std::string code;
    // Any value that sorts as the start times do, e.g. milliseconds since the epoch.
    std::int64_t start = 0;
    bool complete = false;
    bool verified = false;
    questionnaire::RoleScores totals{};
};

struct TooFewNormTests {
    // The complete, verified tests found, one per code.
    int found = 0;

    friend bool operator==(const TooFewNormTests&, const TooFewNormTests&) = default;
};

// "для норм нужно не меньше 30 завершенных тестов, найдено 12"
std::string tooFewNormTestsMessage(const TooFewNormTests& tooFew);

using NormSetResult = std::variant<NormSet, TooFewNormTests>;

// The group is one test per code: of the code's complete tests that passed their verification, the latest (of two
// with the same start, the later in the list), so that a person tested twice weighs no more than another.
NormSetResult normSetFromTests(const std::vector<NormTest>& tests, BandCuts cuts = {});

// One role of a profile read against a norm set.
struct RoleReading {
    int role = 0;
    int total = 0;
    // Percent of the sum of the eight totals (70 after a complete test); 0 when the sum is 0.
    double share = 0;
    int percentileRank = 0;
    questionnaire::Band band = questionnaire::Band::Possible;
};

struct ProfileReading {
    // In role order.
    std::array<RoleReading, questionnaire::RoleCount> roles{};
    // Role numbers of each band, highest rank first; equal ranks in role order.
    std::vector<int> preferred;
    std::vector<int> possible;
    std::vector<int> leastPreferred;
};

// Totals 0..70 each.
ProfileReading readProfile(const questionnaire::RoleScores& totals, const NormSet& norms);

} // namespace belbin::analysis
