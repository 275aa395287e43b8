// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TestStatistics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace belbin::analysis {

namespace {

using questionnaire::RoleCount;
using questionnaire::StatementsPerTopic;
using questionnaire::TopicCount;

std::size_t at(int number) {
    return static_cast<std::size_t>(number);
}

// The initial 0.0 makes the sum a double, so it neither overflows an int nor loses the fraction in
// the division. An empty list gives 0 instead of 0 / 0.
double meanOf(const std::vector<int>& values) {
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The list is taken by value because sorting reorders it. An even count averages the middle two:
// 20 10 15 30 sorts to 10 15 20 30 and gives 17.5.
double medianOf(std::vector<int> values) {
    if (values.empty()) {
        return 0;
    }
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Totals 10 and 14 have the mean 12 and squares 4 + 4, divided by 2 - 1, so the result is the root
// of 8, about 2.83. A single value would divide by zero.
std::optional<double> sampleDeviationOf(const std::vector<int>& values) {
    if (values.size() < 2) {
        return std::nullopt;
    }
    const double mean = meanOf(values);
    double squares = 0;
    for (const int value : values) {
        squares += (value - mean) * (value - mean);
    }
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

RoleStatistics roleStatistics(const std::vector<const StatisticsTest*>& complete, int role) {
    std::vector<int> totals;
    RoleStatistics statistics;
    for (const StatisticsTest* test : complete) {
        const int total = test->totals[at(role - 1)];
        totals.push_back(total);
        // The histogram has a slot per total from 0 to HighestTotal. A total outside that range is
        // left out of it to keep the index valid, but still counts in the mean, median and
        // deviation.
        if (total >= 0 && total <= HighestTotal) {
            ++statistics.histogram[at(total)];
        }
    }
    statistics.mean = meanOf(totals);
    statistics.standardDeviation = sampleDeviationOf(totals);
    statistics.median = medianOf(totals);
    return statistics;
}

StatementStatistics statementStatistics(const std::vector<const StatisticsTest*>& complete, int topic, int position) {
    int points = 0;
    int struck = 0;
    for (const StatisticsTest* test : complete) {
        // A topic without answers adds no points and no strike, yet its test stays in the divisor
        // below, so it weighs as 0.
        if (const auto& answers = test->topics[at(topic - 1)]) {
            points += answers->points[at(position - 1)];
            struck += answers->struck[at(position - 1)] ? 1 : 0;
        }
    }
    // As a double the count keeps fractions: 3 points over 2 tests give 1.5.
    const auto count = static_cast<double>(complete.size());
    return complete.empty() ? StatementStatistics{} : StatementStatistics{points / count, struck / count};
}

DurationHistogram durationHistogram(const std::vector<const StatisticsTest*>& complete) {
    constexpr int BinSeconds = DurationBinMinutes * 60;
    DurationHistogram histogram;
    for (const StatisticsTest* test : complete) {
        // A negative duration is treated as unknown, since it could yield a negative bin index.
        // Skipping here also keeps it out of measured, which must equal the bins plus longer.
        if (!test->durationSeconds || *test->durationSeconds < 0) {
            continue;
        }
        // Whole division puts a boundary in the upper bin: 299 seconds fall in bin 0, 300 in bin
        // 1, 7199 in bin 23, and 7200 give 24, which goes to longer.
        const int bin = *test->durationSeconds / BinSeconds;
        ++(bin < DurationBins ? histogram.bins[at(bin)] : histogram.longer);
        ++histogram.measured;
    }
    return histogram;
}

// Values are paired by index, so second needs at least as many entries as first. For 1 2 3 against
// 2 4 6 the products sum to 4 and the squares to 2 and 8, so r = 4 / sqrt(16) = 1.
std::optional<double> pearson(const std::vector<int>& first, const std::vector<int>& second) {
    const double firstMean = meanOf(first);
    const double secondMean = meanOf(second);
    double product = 0;
    double firstSquares = 0;
    double secondSquares = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        product += (first[i] - firstMean) * (second[i] - secondMean);
        firstSquares += (first[i] - firstMean) * (first[i] - firstMean);
        secondSquares += (second[i] - secondMean) * (second[i] - secondMean);
    }
    // Without variation in one list the division below would be by zero.
    if (firstSquares == 0 || secondSquares == 0) {
        return std::nullopt;
    }
    return product / std::sqrt(firstSquares * secondSquares);
}

std::optional<RetestCorrelation> retestCorrelation(const std::vector<const StatisticsTest*>& complete) {
    // Each code's complete tests by start; equal starts keep the order of the list.
    std::map<std::string, std::vector<const StatisticsTest*>> byCode;
    for (const StatisticsTest* test : complete) {
        byCode[test->code].push_back(test);
    }
    std::vector<std::pair<const StatisticsTest*, const StatisticsTest*>> pairs;
    for (auto& [code, tests] : byCode) {
        std::ranges::stable_sort(tests, {}, &StatisticsTest::start);
        // Only the two earliest tests of a code are used, so a person tested often weighs no more
        // than one tested twice.
        if (tests.size() >= 2) {
            pairs.emplace_back(tests[0], tests[1]);
        }
    }
    // The threshold counts codes with a pair, not tests: nine codes tested five times each still
    // give no correlation.
    if (std::ssize(pairs) < MinRetestPairs) {
        return std::nullopt;
    }
    RetestCorrelation correlation;
    correlation.pairs = static_cast<int>(pairs.size());
    // Both lists are filled from the same pairs in the same order, so entry i of each belongs to
    // the same code, as pearson requires.
    for (int role = 1; role <= RoleCount; ++role) {
        std::vector<int> first;
        std::vector<int> second;
        for (const auto& [earlier, later] : pairs) {
            first.push_back(earlier->totals[at(role - 1)]);
            second.push_back(later->totals[at(role - 1)]);
        }
        correlation.roles[at(role - 1)] = pearson(first, second);
    }
    return correlation;
}

} // namespace

// The complete tests are gathered once as pointers into the caller's list, and every figure except
// testCount is drawn from them. The pointers serve only during the call; the result keeps none.
TestStatistics testStatistics(const std::vector<StatisticsTest>& tests) {
    std::vector<const StatisticsTest*> complete;
    for (const StatisticsTest& test : tests) {
        if (test.complete) {
            complete.push_back(&test);
        }
    }
    TestStatistics statistics;
    statistics.testCount = static_cast<int>(tests.size());
    statistics.completeCount = static_cast<int>(complete.size());
    for (int role = 1; role <= RoleCount; ++role) {
        statistics.roles[at(role - 1)] = roleStatistics(complete, role);
    }
    for (int topic = 1; topic <= TopicCount; ++topic) {
        for (int position = 1; position <= StatementsPerTopic; ++position) {
            statistics.statements[at(topic - 1)][at(position - 1)] = statementStatistics(complete, topic, position);
        }
    }
    statistics.durations = durationHistogram(complete);
    statistics.retest = retestCorrelation(complete);
    return statistics;
}

} // namespace belbin::analysis
