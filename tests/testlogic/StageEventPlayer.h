// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Plays a string of bytes as what a person does on the screen during one run of the program (keys,
// clicks on entries and check marks, typing and pasting, Tab, the strike and restore keys, Continue, the
// About box's OK, the two identification fields, time passing) and checks after every event the rules that must always
// hold. The fuzzer feeds it random bytes; the regression tests replay the inputs it once found.

#include "testlogic/TestStages.h"
#include "tests/testlogic/RecordingJournal.h"
#include "tests/testlogic/RecordingScreen.h"
#include "tests/testlogic/StageEvent.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belbin::testing {

class StageEventPlayer {
public:
    StageEventPlayer();

    // The first broken rule with the event that broke it and what the page and screen showed then, or
    // nothing when every event kept the rules. Playing stops at the first broken rule and when the
    // window closes.
    std::optional<std::string> play(std::span<const std::uint8_t> input);

    const TestStages& stages() const { return stages_; }
    const RecordingScreen& screen() const { return screen_; }
    const RecordingJournal& journal() const { return journal_; }

private:
    // What the rules compare an event's outcome with.
    struct Before {
        Stage stage;
        int topicIndex;
        TopicAnswered page; // the page as Continue would report it
        std::size_t journalTests;
        std::size_t journalTopics;
    };

    std::string_view apply(StageEvent& event);
    std::string_view pressKey(const StageEvent& event);
    std::string_view clickContinue();
    void clickEntry(StageEvent& event);
    void typeIntoEntry(StageEvent& event);
    void moveFocusByTab(StageEvent& event);
    std::string_view pressStrikeOrRestoreKey(StageEvent& event);

    std::string_view brokenRule(const Before& before);
    std::string_view brokenPageRule() const;
    std::string_view brokenLeftEntryRule() const;
    std::string_view brokenScreenRule() const;
    std::string_view brokenStageRule(const Before& before, bool testStarted) const;
    std::string_view brokenTopicStartRule() const;
    std::string_view brokenRecordRule();
    std::string_view brokenJournalRule(const Before& before, bool testStarted) const;
    Before snapshot() const;

    std::vector<int> shownRows() const;
    int focusedShownEntry() const;
    bool pageOnScreen() const;
    int roleTotal() const;
    std::string describeState() const;

    RecordingScreen screen_;
    RussianFormat format_;
    FixedClock clock_;
    TestStages stages_;
    RecordingJournal journal_;
    std::vector<std::string> record_;
    bool testEverStarted_ = false;
    bool continuePressed_ = false;
    std::size_t eventsPlayed_ = 0;
};

} // namespace belbin::testing
