// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/Scoring.h"
#include "content/Questionnaire.h"
#include "testlogic/TestRecord.h"
#include "tests/testlogic/RecordingScreen.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using belbin::TimeOfDay;

// Pins the arithmetic behind a result, from points on statements to role totals, duration and
// printed lines. The scoring tests add topics one after another to a running RoleScores through
// scoreTopic, often with tenOn, which puts all ten points of a topic on one statement, counted
// from 1 although the array starts at 0. The line tests compare whole strings, so padding and
// separators count. The last test takes a TestRecord through its steps in order: beginRecord,
// appendEndLines, appendResult.
questionnaire::TopicPoints tenOn(int position) {
    questionnaire::TopicPoints values{};
    values[static_cast<std::size_t>(position - 1)] = 10;
    return values;
}

TEST(ScoreTopic, tenOnStatementAEverywhereReachesSevenRoles) {
    questionnaire::RoleScores scores{};
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        // scoreTopic adds to the scores it is given, so a copy from before the call is needed to
        // isolate what this topic contributed.
        questionnaire::RoleScores before = scores;
        belbin::scoreTopic(scores, topic, tenOn(1));
        // The role that statement 1 feeds in each topic: role 5 in topic 1, role 1 in topic 2, and
        // so on. The seven entries differ and role 8 is not among them, so seven roles end with 10
        // and one with 0.
        const int expectedRole = std::array{5, 1, 2, 7, 6, 4, 3}[static_cast<std::size_t>(topic - 1)];
        for (int role = 1; role <= questionnaire::RoleCount; ++role) {
            const auto i = static_cast<std::size_t>(role - 1);
            EXPECT_EQ(scores[i] - before[i], role == expectedRole ? 10 : 0) << "topic " << topic << " role " << role;
        }
    }
    EXPECT_EQ(std::count(scores.begin(), scores.end(), 10), 7) << "never 70 on one role";
}

TEST(ScoreTopic, seventyForOneRoleNeedsItsStatementInEveryTopic) {
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        questionnaire::RoleScores scores{};
        for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
            // keyPosition gives the statement that feeds this role in this topic. Choosing it each
            // time sends 7 x 10 = 70 points to the one role.
            belbin::scoreTopic(scores, topic, tenOn(questionnaire::keyPosition(role, topic)));
        }
        EXPECT_EQ(scores[static_cast<std::size_t>(role - 1)], 70) << "role " << role;
        // With 70 already on the one role, a sum of 70 shows that no other role received points as
        // well.
        EXPECT_EQ(std::accumulate(scores.begin(), scores.end(), 0), 70);
    }
}

TEST(ScoreTopic, spreadPointsReachTheRolesInFull) {
    questionnaire::RoleScores scores{};
    // A to H are statements 1 to 8. F with 4 points gives role 1 its 4, A gives role 4 its 1, B
    // gives role 7 its 2, and D gives role 8 its 3.
    const questionnaire::TopicPoints spread{1, 2, 0, 3, 0, 4, 0, 0};
    belbin::scoreTopic(scores, 6, spread);
    // Topic 6: A->4, B->7, C->2, D->8, E->6, F->1, G->3, H->5.
    EXPECT_EQ(scores, (questionnaire::RoleScores{4, 0, 0, 1, 0, 0, 2, 3}));
}

TEST(AnsweredTotals, aBrokenOffTestGetsWhatItsAnsweredTopicsGave) {
    // Topic 1 puts ten on role 5, topic 6 spreads its points as above; topics 2..5 and 7 were never reached.
    const questionnaire::RoleScores totals = belbin::answeredTotals({{1, tenOn(1)}, {6, {1, 2, 0, 3, 0, 4, 0, 0}}});
    EXPECT_EQ(totals, (questionnaire::RoleScores{4, 0, 0, 1, 10, 0, 2, 3}));
    // No answered topic gives zeros for every role.
    EXPECT_EQ(belbin::answeredTotals({}), questionnaire::RoleScores{});
}

struct DurationCase {
    TimeOfDay start;
    TimeOfDay end;
    double minutes;
};

TEST(DurationMinutes, countsSecondsAsFractionsAndWrapsAtMidnight) {
    // The fourth field does not count: from {10, 0, 59, 999} to {10, 1, 0, 0} is one full second,
    // 1/60 of a minute. An end earlier than the start belongs to the next day, so 23:59:30 to
    // 00:10:00 is 0.5 + 10 = 10.5 minutes. Equal times give 0, not a whole day.
    const DurationCase cases[] = {
        {{10, 0, 0, 0}, {10, 12, 30, 0}, 12.5}, {{10, 0, 59, 999}, {10, 1, 0, 0}, 1.0 / 60.0},
        {{9, 59, 30, 0}, {11, 0, 0, 0}, 60.5},  {{23, 59, 30, 0}, {0, 10, 0, 0}, 10.5},
        {{12, 0, 0, 0}, {12, 0, 0, 0}, 0.0},
    };
    for (const auto& c : cases) {
        // Values such as 1/60 have no exact binary form, hence the tolerance.
        EXPECT_NEAR(belbin::durationMinutes(c.start, c.end), c.minutes, 1e-9);
    }
}

// The total is padded to two characters, enough for the highest possible 70, so the role names
// line up below each other.
TEST(RecordLines, roleLinesRightAlignTheTotal) {
    EXPECT_EQ(belbin::roleLine(7, questionnaire::roleName(2)), " 7  Председатель (или координатор)");
    EXPECT_EQ(belbin::roleLine(70, questionnaire::roleName(1)), "70  Исполнитель");
    EXPECT_EQ(belbin::roleLine(0, questionnaire::roleName(8)), " 0  Доводчик (Завершающий работу)");
}

// The width of six includes the separator and two rounded decimals: 10.5 becomes " 10,50" and
// 123.456 becomes "123.46". It is a minimum, so 1234.5 takes seven characters and is not cut.
TEST(RecordLines, durationHasSixCharactersAndTheRegionalSeparator) {
    EXPECT_EQ(belbin::durationLine(10.5, ","), "Время выполнения теста :  10,50 мин");
    EXPECT_EQ(belbin::durationLine(1.0 / 3.0, ","), "Время выполнения теста :   0,33 мин");
    EXPECT_EQ(belbin::durationLine(123.456, "."), "Время выполнения теста : 123.46 мин");
    EXPECT_EQ(belbin::durationLine(1234.5, ","), "Время выполнения теста : 1234,50 мин");
}

// The value is rounded to two decimals before zeros are dropped: 14.2857 gives "14,29", while
// 0.004 becomes 0.00 and then "0". Only zeros after the separator go, so 100 stays "100".
TEST(RecordLines, percentDropsTrailingZeros) {
    EXPECT_EQ(belbin::percentText(100.0 * 10 / 70, ","), "14,29 %");
    EXPECT_EQ(belbin::percentText(50.0, ","), "50 %");
    EXPECT_EQ(belbin::percentText(12.5, ","), "12,5 %");
    EXPECT_EQ(belbin::percentText(0.0, ","), "0 %");
    EXPECT_EQ(belbin::percentText(100.0, "."), "100 %");
    EXPECT_EQ(belbin::percentText(0.004, ","), "0 %");
}

// On a narrow chart the code and the surname give way, never the date: only they may be shortened.
TEST(RecordLines, resultTitleShortensOnlyTheCodeAndTheSurname) {
    const belbin::TitleLine title = belbin::resultTitle("17", "Петров П.П.", "22.12.2026");
    EXPECT_EQ(belbin::lineText(title), "Код: 17   Петров П.П.   Тест Белбина от 22.12.2026");
    std::vector<std::string> shortenable;
    for (const belbin::TitlePart& part : title) {
        if (part.shortenable) {
            shortenable.push_back(part.text);
        }
    }
    EXPECT_EQ(shortenable, (std::vector<std::string>{"17", "Петров П.П."}));
    // The date must sit in the last part, and that part must not be shortenable, or a narrow chart
    // could cut it.
    EXPECT_FALSE(title.back().shortenable);
    EXPECT_TRUE(title.back().text.ends_with("22.12.2026"));
}

TEST(TestRecordBlock, headerEndAndResultInOrder) {
    belbin::testing::RussianFormat format;
    belbin::TestRecord record;
    record.beginRecord(format, {2026, 12, 22}, {23, 59, 30, 0}, "A-17", "Иванов И.И.");
    ASSERT_EQ(record.lines().size(), 4u) << "the start lines are written before the first topic";
    // The duration line is worked out from the two times passed here, across midnight: 23:59:30 to
    // 00:10:00 gives " 10,50".
    record.appendEndLines(format, {23, 59, 30, 0}, {0, 10, 0, 0});
    // Scores are listed by role, 1 to 8, as given. They add up to 92, which no real test reaches,
    // but distinct values make a wrong order visible.
    record.appendResult({7, 0, 70, 1, 2, 3, 4, 5});
    const std::vector<std::string> expected = {
        "22.12.2026",
        "A-17",
        "Иванов И.И.",
        "Время начала теста : 23:59:30",
        "Время окончания теста : 00:10:00",
        "Время выполнения теста :  10,50 мин",
        "Набранные баллы по ролям к команде",
        " 7  Исполнитель",
        " 0  Председатель (или координатор)",
        "70  Формирователь",
        " 1  Мыслитель (Генератор идей)",
        " 2  Разведчик (Исследователь ресурсов)",
        " 3  Оценщик",
        " 4  Коллективист",
        " 5  Доводчик (Завершающий работу)",
    };
    EXPECT_EQ(record.lines(), expected);
}

} // namespace
