// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/RecordedAnswers.h"

#include "testlogic/Scoring.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using belbin::RecordedTopic;

// A whole test as a station writes it: in each topic 6 points on statement 1, 4 on statement 2, statement 8 struck.
struct Recorded {
    // One entry for each answered topic, in topic order; fewer than seven when the test was left
    // early.
    std::vector<RecordedTopic> topics;
    // Present for a finished test and empty for one left early; the record is refused when this
    // and complete disagree.
    std::optional<questionnaire::RoleScores> totals;
    bool complete = true;
};

// Builds the valid record that the tests below alter. The totals come from scoreTopic with the
// very points that are stored, so they agree with the topics without any role being spelled out
// here: seven topics of 10 points, 70 in all.
Recorded wholeTest() {
    Recorded test;
    questionnaire::RoleScores totals{};
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        RecordedTopic answered{
            topic, {6, 4, 0, 0, 0, 0, 0, 0}, {false, false, false, false, false, false, false, true}};
        belbin::scoreTopic(totals, topic, answered.points);
        test.topics.push_back(answered);
    }
    test.totals = totals;
    return test;
}

// An empty text means the record is accepted; otherwise it holds the message for the problem
// found.
std::string problemOf(const Recorded& test) {
    return belbin::recordedAnswersProblem(test.topics, test.totals, test.complete);
}

TEST(RecordedAnswers, WhatAStationWritesPasses) {
    EXPECT_EQ(problemOf(wholeTest()), "");
    Recorded left = wholeTest();
    // A test left early differs in three ways at once: fewer topics, no totals, and complete
    // cleared. Changing only some of them gives a record that is refused.
    left.topics.resize(3);
    left.totals.reset();
    left.complete = false;
    EXPECT_EQ(problemOf(left), "") << "a test left after three topics";
    EXPECT_EQ(problemOf({{}, std::nullopt, false}), "") << "a test left before its first topic";
}

TEST(RecordedAnswers, EachChangeNoStationMakesIsNamed) {
    struct Case {
        const char* name;
        // Alters a valid record in place, so a case states only what differs from wholeTest().
        std::function<void(Recorded&)> change;
        std::string problem;
    };
    // Many cases also make the totals wrong, so the expected texts fix which problem is named
    // first. Impossible values, a missing topic, a wrong topic sum and points on a struck
    // statement all come before the mismatch of totals. Some changes keep the sums right so that
    // one rule alone has to catch them: {11, -1} still adds up to 10, and 70 on one role is still
    // 70 in all. Messages number topics from 1, so topics[2] with 6 + 3 points is reported as
    // topic 3.
    const std::vector<Case> cases = {
        {"totals of 70 on one role", [](Recorded& t) { t.totals = questionnaire::RoleScores{70, 0, 0, 0, 0, 0, 0, 0}; },
         "итоги не совпадают с ответами"},
        {"two totals swapped", [](Recorded& t) { std::swap((*t.totals)[0], (*t.totals)[4]); },
         "итоги не совпадают с ответами"},
        {"totals on a test left after three topics",
         [](Recorded& t) {
             // The totals stay those of seven topics, 70 points, while the three topics left hold
             // only 30.
             t.topics.resize(3);
             t.complete = false;
         },
         "итоги не совпадают с ответами"},
        {"a finished test without its totals", [](Recorded& t) { t.totals.reset(); },
         "тест завершен, но итоги не записаны"},
        {"a finished test of six topics", [](Recorded& t) { t.topics.pop_back(); },
         "тест завершен, но в записи не все семь тем"},
        {"a topic of nine points", [](Recorded& t) { t.topics[2].points[1] = 3; },
         "в теме 3 распределено не 10 баллов"},
        {"a topic of eleven points", [](Recorded& t) { t.topics[6].points[2] = 1; },
         "в теме 7 распределено не 10 баллов"},
        {"points on a struck statement", [](Recorded& t) { t.topics[1].points = {6, 3, 0, 0, 0, 0, 0, 1}; },
         "в теме 2 баллы у вычеркнутого утверждения"},
        {"a statement of eleven points", [](Recorded& t) { t.topics[0].points = {11, -1, 0, 0, 0, 0, 0, 0}; },
         "в записи значения, каких станция не записывает"},
        {"a total beyond 70", [](Recorded& t) { (*t.totals)[0] = 71; },
         "в записи значения, каких станция не записывает"},
        {"a negative total", [](Recorded& t) { (*t.totals)[0] = -1; },
         "в записи значения, каких станция не записывает"},
        {"a topic 8", [](Recorded& t) { t.topics[6].topic = 8; }, "в записи значения, каких станция не записывает"},
        {"a topic twice", [](Recorded& t) { t.topics[1].topic = 1; }, "в записи значения, каких станция не записывает"},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps the changes from adding up.
        Recorded test = wholeTest();
        c.change(test);
        EXPECT_EQ(problemOf(test), c.problem) << c.name;
    }
}

} // namespace
