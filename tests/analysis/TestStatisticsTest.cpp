// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TestStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace belbin::analysis;

// Every topic gives its 10 points to one position; struck, when given, is another.
StatisticsTest test(std::string code, std::int64_t start, questionnaire::RoleScores totals, std::optional<int> seconds,
                    int position = 1, int struck = 0, bool complete = true) {
    StatisticsTest t{std::move(code), start, complete, totals, {}, seconds};
    for (auto& topic : t.topics) {
        TopicAnswers answers;
        answers.points[static_cast<std::size_t>(position - 1)] = 10;
        if (struck > 0) {
            answers.struck[static_cast<std::size_t>(struck - 1)] = true;
        }
        topic = answers;
    }
    return t;
}

// Four complete tests and one broken off, which no figure counts.
std::vector<StatisticsTest> fourTests() {
    return {
        test("A", 1, {10, 5, 7}, 299),  test("B", 2, {20, 5, 7}, 300, 2, 8),          test("C", 3, {30, 5, 7}, 1500),
        test("D", 4, {40, 6, 7}, 7200), test("E", 5, {70, 70, 70}, 600, 8, 1, false),
    };
}

TEST(TestStatistics, describesEachRolesTotalsOverTheCompleteTests) {
    const TestStatistics statistics = testStatistics(fourTests());
    EXPECT_EQ(statistics.testCount, 5);
    EXPECT_EQ(statistics.completeCount, 4);
    struct Case {
        int role;
        double mean;
        double deviation;
        double median;
    };
    // Role 1: deviations -15, -5, 5 and 15 give a variance of 500 / 3; role 2: -0.25 three times and 0.75, 0.75 / 3.
    for (const Case& c :
         {Case{1, 25, std::sqrt(500.0 / 3), 25}, Case{2, 5.25, 0.5, 5}, Case{3, 7, 0, 7}, Case{4, 0, 0, 0}}) {
        const RoleStatistics& role = statistics.roles[static_cast<std::size_t>(c.role - 1)];
        EXPECT_DOUBLE_EQ(role.mean, c.mean) << c.role;
        ASSERT_TRUE(role.standardDeviation.has_value()) << c.role;
        EXPECT_NEAR(*role.standardDeviation, c.deviation, 1e-12) << c.role;
        EXPECT_DOUBLE_EQ(role.median, c.median) << c.role;
    }
    const TotalCounts& second = statistics.roles[1].histogram;
    EXPECT_EQ(second[5], 3);
    EXPECT_EQ(second[6], 1);
    EXPECT_EQ(second[70], 0);
}

TEST(TestStatistics, takesTheMiddleTotalOfAnOddCountAndNoDeviationOfOneTest) {
    const TestStatistics three = testStatistics({test("A", 1, {3}, 60), test("B", 2, {1}, 60), test("C", 3, {2}, 60)});
    EXPECT_DOUBLE_EQ(three.roles[0].median, 2);
    EXPECT_DOUBLE_EQ(*three.roles[0].standardDeviation, 1);

    const TestStatistics one = testStatistics({test("A", 1, {3}, 60)});
    EXPECT_FALSE(one.roles[0].standardDeviation.has_value());
    EXPECT_DOUBLE_EQ(one.roles[0].median, 3);

    const TestStatistics none = testStatistics({test("A", 1, {3}, 60, 1, 0, false)});
    EXPECT_EQ(none.completeCount, 0);
    EXPECT_DOUBLE_EQ(none.roles[0].mean, 0);
    EXPECT_DOUBLE_EQ(none.statements[0][0].meanPoints, 0);
    EXPECT_EQ(none.durations.measured, 0);
}

TEST(TestStatistics, givesEachStatementItsMeanPointsAndTheShareThatStruckIt) {
    const TestStatistics statistics = testStatistics(fourTests());
    struct Case {
        int topic;
        int position;
        double meanPoints;
        double struckShare;
    };
    for (const Case& c :
         {Case{1, 1, 7.5, 0}, Case{1, 2, 2.5, 0}, Case{3, 8, 0, 0.25}, Case{7, 1, 7.5, 0}, Case{7, 5, 0, 0}}) {
        const StatementStatistics& s =
            statistics.statements[static_cast<std::size_t>(c.topic - 1)][static_cast<std::size_t>(c.position - 1)];
        EXPECT_DOUBLE_EQ(s.meanPoints, c.meanPoints) << c.topic << "." << c.position;
        EXPECT_DOUBLE_EQ(s.struckShare, c.struckShare) << c.topic << "." << c.position;
    }
}

TEST(TestStatistics, binsTheDurationsOfCompleteTestsByFiveMinutes) {
    std::vector<StatisticsTest> tests = fourTests();
    DurationHistogram histogram = testStatistics(tests).durations;
    // 299 s and 300 s fall on either side of the first bin's end, 25 minutes starts the sixth, two hours is longer.
    EXPECT_EQ(histogram.bins[0], 1);
    EXPECT_EQ(histogram.bins[1], 1);
    EXPECT_EQ(histogram.bins[5], 1);
    EXPECT_EQ(histogram.bins[2], 0); // the test broken off at 10 minutes is not counted
    EXPECT_EQ(histogram.longer, 1);
    EXPECT_EQ(histogram.measured, 4);

    tests[3].durationSeconds = 7199;
    tests[0].durationSeconds.reset();
    histogram = testStatistics(tests).durations;
    EXPECT_EQ(histogram.bins[DurationBins - 1], 1);
    EXPECT_EQ(histogram.bins[0], 0);
    EXPECT_EQ(histogram.longer, 0);
    EXPECT_EQ(histogram.measured, 3);
}

// Codes 0..count-1 tested twice; the later tests come first in the list. Role 1 is retested as 2x + 1, role 2
// reversed, role 3 the same for everyone, role 4 with neighbours swapped (1 2 3 4 ... -> 2 1 4 3 ...).
std::vector<StatisticsTest> retested(int count) {
    std::vector<StatisticsTest> tests;
    for (int i = 0; i < count; ++i) {
        const int x = i + 1;
        tests.push_back(test(std::to_string(i), 100 + i, {2 * i + 1, 10 - i, 5, x % 2 == 1 ? x + 1 : x - 1}, 60));
    }
    for (int i = 0; i < count; ++i) {
        tests.push_back(test(std::to_string(i), i, {i, i, 5, i + 1}, 60));
    }
    // Neither a third test nor one broken off between the two changes the pair.
    tests.push_back(test("0", 300, {70, 0, 0, 0}, 60));
    tests.push_back(test("1", 50, {70, 0, 0, 0}, 60, 1, 0, false));
    return tests;
}

TEST(TestStatistics, correlatesEachCodesFirstAndSecondCompleteTestFromTenCodes) {
    EXPECT_FALSE(testStatistics(retested(9)).retest.has_value());

    const std::optional<RetestCorrelation> retest = testStatistics(retested(10)).retest;
    ASSERT_TRUE(retest.has_value());
    EXPECT_EQ(retest->pairs, 10);
    EXPECT_NEAR(*retest->roles[0], 1, 1e-12);
    EXPECT_NEAR(*retest->roles[1], -1, 1e-12);
    EXPECT_FALSE(retest->roles[2].has_value());
    // Sum of products 380 - 10 * 5.5 * 5.5 = 77.5 over 82.5 for either side's squares.
    EXPECT_NEAR(*retest->roles[3], 31.0 / 33.0, 1e-12);
}

} // namespace
