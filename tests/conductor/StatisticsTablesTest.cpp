// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics' figures as texts and the statements the report and the window pick, without a journal.

#include "conductor/core/StatisticsTables.h"
#include "content/Questionnaire.h"

#include <gtest/gtest.h>

using namespace conductor;

namespace {

TEST(StatisticsTables, WritesFiguresWithADecimalCommaAndNoNegativeZero) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    for (const Case& figure : {Case{3.14159, 2, "3,14"}, Case{12.5, 1, "12,5"}, Case{-0.001, 2, "0,00"},
                               Case{-0.456, 2, "-0,46"}, Case{0.995, 0, "1"}, Case{70, 2, "70,00"}}) {
        EXPECT_EQ(decimalText(figure.value, figure.digits), QString::fromUtf8(figure.text)) << figure.value;
    }
}

// Topic 2's statement 3 has the fewest points, then topic 1's statement 1; every other has 1.5. Topic 4's statement
// 5 is struck most, topic 3's statement 2 less, none else.
belbin::analysis::TestStatistics pickedStatements() {
    belbin::analysis::TestStatistics statistics;
    for (auto& topic : statistics.statements) {
        for (auto& statement : topic) {
            statement.meanPoints = 1.5;
        }
    }
    statistics.statements[1][2].meanPoints = 0.1;
    statistics.statements[0][0].meanPoints = 0.2;
    statistics.statements[3][4].struckShare = 0.75;
    statistics.statements[2][1].struckShare = 0.25;
    return statistics;
}

TEST(StatisticsTables, ListsTheLeastChosenStatementsFirstAndOnlyThoseStruck) {
    const belbin::analysis::TestStatistics statistics = pickedStatements();
    const StatisticsTable least = leastChosenStatements(statistics);
    ASSERT_EQ(least.rows.size(), ListedStatements);
    EXPECT_EQ(least.rows[0], (QStringList{"2", QString::fromUtf8(questionnaire::statement(2, 3)), "0,10", "0 %"}));
    EXPECT_EQ(least.rows[1][1], QString::fromUtf8(questionnaire::statement(1, 1)));
    EXPECT_EQ(least.rows[2][2], QStringLiteral("1,50"));

    const StatisticsTable struck = mostStruckStatements(statistics);
    ASSERT_EQ(struck.rows.size(), 2);
    EXPECT_EQ(struck.rows[0], (QStringList{"4", QString::fromUtf8(questionnaire::statement(4, 5)), "1,50", "75 %"}));
    EXPECT_EQ(struck.rows[1][0], QStringLiteral("3"));
}

} // namespace
