// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fake of the results journal for the tests of the test logic: it keeps every test it is told of, with
// its topics in the order they arrived and its result once finished.

#include "testlogic/TestJournal.h"

#include <optional>
#include <vector>

namespace belbin::testing {

class RecordingJournal : public TestJournal {
public:
    struct Test {
        TestBegun begun;
        std::vector<TopicAnswered> topics;
        std::optional<TestFinished> finished;
    };

    std::vector<Test> tests;
    // What the journal answers when asked whether it keeps observers' assessments.
    bool keepsObservers = false;
    // Calls that arrived with no test begun: the stages must never make them.
    int strayCalls = 0;

    void testBegun(const TestBegun& test) override { tests.push_back({test, {}, std::nullopt}); }
    void topicAnswered(const TopicAnswered& topic) override {
        if (tests.empty()) {
            ++strayCalls;
            return;
        }
        tests.back().topics.push_back(topic);
    }
    bool keepsObserverTests() const override { return keepsObservers; }
    void testFinished(const TestFinished& result) override {
        if (tests.empty()) {
            ++strayCalls;
            return;
        }
        tests.back().finished = result;
    }
};

} // namespace belbin::testing
