// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the conductor learns of the questionnaire from many tests: how the role totals spread, how each
// statement is answered, how long a test takes, and whether a person tested twice gets the same profile.
//
// Only complete tests are described: a test broken off has totals and answers of a part of the questionnaire,
// which would pull every figure down. The standard deviation is that of a sample (divided by n - 1), so it
// needs two tests. The test-retest correlation pairs each code's first and second complete test, by start,
// and is given only when at least MinRetestPairs codes have both; a role whose totals did not vary in either
// test has no correlation.

#include "analysis/PercentileNorms.h"
#include "analysis/TopicAnswers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace belbin::analysis {

inline constexpr int MinRetestPairs = 10;
// Tests take tens of minutes: five-minute bins show the shape, and two hours hold all but the forgotten.
inline constexpr int DurationBinMinutes = 5;
inline constexpr int DurationBins = 24;

struct StatisticsTest {
    std::string code;
    // Any value that sorts as the start times do, e.g. milliseconds since the epoch.
    std::int64_t start = 0;
    bool complete = false;
    questionnaire::RoleScores totals{};
    // Empty where the topic was never reached.
    std::array<std::optional<TopicAnswers>, questionnaire::TopicCount> topics;
    std::optional<int> durationSeconds;
};

// Of one role's totals over the complete tests; all 0 without any.
struct RoleStatistics {
    double mean = 0;
    std::optional<double> standardDeviation;
    double median = 0;
    TotalCounts histogram{};
};

// Of one statement over the complete tests; 0 without any.
struct StatementStatistics {
    double meanPoints = 0;
    // The part of the tests, 0..1, in which the statement was struck out.
    double struckShare = 0;
};

struct DurationHistogram {
    // bins[i]: tests that took from i * DurationBinMinutes up to (i + 1) * DurationBinMinutes minutes.
    std::array<int, DurationBins> bins{};
    // Tests of DurationBins * DurationBinMinutes minutes or more.
    int longer = 0;
    // The complete tests whose duration is known: the sum of the bins and longer.
    int measured = 0;
};

struct RetestCorrelation {
    int pairs = 0;
    // Pearson's r per role; none where either test's totals of the role are all equal.
    std::array<std::optional<double>, questionnaire::RoleCount> roles{};
};

struct TestStatistics {
    int testCount = 0;
    int completeCount = 0;
    std::array<RoleStatistics, questionnaire::RoleCount> roles{};
    // statements[t - 1][p - 1]: statement p of topic t.
    std::array<std::array<StatementStatistics, questionnaire::StatementsPerTopic>, questionnaire::TopicCount>
        statements{};
    DurationHistogram durations;
    std::optional<RetestCorrelation> retest;
};

TestStatistics testStatistics(const std::vector<StatisticsTest>& tests);

} // namespace belbin::analysis
