// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testlogic/Scoring.h"

#include <array>
#include <string>

namespace belbin {

// What a test leaves in the results journal, reported by the test stages as it happens: the test when it
// begins, each topic when Continue scores it, the end when the result shows. A test begun again (from the
// About box) simply begins a new one; the earlier test stays incomplete. A test is a self test or an observer's
// assessment of a colleague (TestBegun::kind). The station implements it with the journal; tests and the fuzzer
// record the calls.
struct TestBegun {
    Date date;
    TimeOfDay start;
    std::string dateText;  // the date as the test record writes it (regional short date)
    std::string startText; // the start time as the test record writes it (regional long time)
    std::string code;      // a self test: the subject's; an observer's assessment: the observer's, empty when anonymous
    std::string surname;   // a self test's subject; empty for an observer's assessment
    // Both have defaults, so that a self test is written as before, without naming them.
    questionnaire::Perspective kind = questionnaire::Perspective::Self;
    std::string assessedCode{}; // an observer's assessment: the code of the person assessed; empty for a self test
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
    // Whether the journal keeps an observer's assessment as one (its kind and the person assessed). A journal
    // that would keep it as a self test of the observer does not, and the station starts no observer's session
    // against it.
    virtual bool keepsObserverTests() const { return false; }
};

} // namespace belbin
