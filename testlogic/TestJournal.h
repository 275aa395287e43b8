// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testlogic/Scoring.h"

#include <array>
#include <string>

namespace belbin {

// What a test leaves in the results journal, reported by the test stages as it happens: the test when it
// begins, each topic when Continue scores it, the end when the result shows. A test begun again (from the
// About box) simply begins a new one; the earlier test stays incomplete. The station implements it with
// the journal; tests and the fuzzer record the calls.
struct TestBegun {
    Date date;
    TimeOfDay start;
    std::string dateText;  // the date as the test record writes it (regional short date)
    std::string startText; // the start time as the test record writes it (regional long time)
    std::string code;
    std::string surname;
};

struct TopicAnswered {
    int topic = 0;                       // 1..7
    questionnaire::TopicPoints points{}; // the points of statements 1..8 as the page held them
    questionnaire::StruckRows struck{};
};

struct TestFinished {
    TimeOfDay end;
    std::string endText; // as the test record writes it
    double durationMinutes = 0.0;
    questionnaire::RoleScores totals{};
};

class TestJournal {
public:
    virtual ~TestJournal() = default;
    virtual void testBegun(const TestBegun& test) = 0;
    virtual void topicAnswered(const TopicAnswered& topic) = 0;
    virtual void testFinished(const TestFinished& result) = 0;
};

} // namespace belbin
