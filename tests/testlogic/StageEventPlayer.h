#pragma once

// Plays a string of bytes as what a person does on the screen during one run of the program (keys,
// clicks on entries and check marks, typing and pasting, Tab, Continue, the About box's OK, the two
// identification fields, time passing) and checks after every event the rules that must always hold.
// The fuzzer feeds it random bytes; the regression tests replay the inputs it once found.
//
// The bytes, read front to back (an exhausted input reads as zeros): one byte names the event, modulo 12:
//   0 key: one byte, modulo 10 Enter, Esc, Up, Down, then keys an entry only passes on; bit 0x80 is Alt
//   1 click in an entry, 2 click on a check mark: one byte picks the shown entry, or the row 1..8
//   3 text into an entry: one byte picks the shown entry, then a text
//   4 Tab: one byte, bit 0 is Shift          5 Continue            6 OK in the About box
//   7 code field, 8 surname field: a text    9 button Enter        10 button Esc
//   11 the clock moves: hour, minute, second, each one byte taken modulo 24, 60, 60
// A text is a length byte (below 224: 0..5 pieces, else 20..51) and one byte per piece of a fixed list
// (0 "0" .. 9 "9", 10 "10", 11 "15", 22 "Я", and separators, signs, letters, blanks, other UTF-8).

#include "RecordingScreen.h"
#include "TestStages.h"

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
    struct Event; // one thing a person does, decoded from the bytes

    StageEventPlayer();

    // The first broken rule with the event that broke it and what the page and screen showed then, or
    // nothing when every event kept the rules. Playing stops at the first broken rule and when the
    // window closes.
    std::optional<std::string> play(std::span<const std::uint8_t> input);

    const TestStages& stages() const { return stages_; }
    const RecordingScreen& screen() const { return screen_; }
    std::size_t eventsPlayed() const { return eventsPlayed_; }

private:
    // What the rules compare an event's outcome with.
    struct Before {
        Stage stage;
        int topicIndex;
    };

    std::string_view apply(Event& event);
    std::string_view pressKey(const Event& event);
    std::string_view clickContinue();
    void clickEntry(Event& event);
    void typeIntoEntry(Event& event);
    void moveFocusByTab(Event& event);

    std::string_view brokenRule(const Before& before);
    std::string_view brokenPageRule() const;
    std::string_view brokenScreenRule() const;
    std::string_view brokenStageRule(const Before& before, bool testStarted) const;
    std::string_view brokenTopicStartRule() const;
    std::string_view brokenRecordRule();

    std::vector<int> shownRows() const;
    int focusedShownEntry() const;
    bool pageOnScreen() const;
    int roleTotal() const;
    std::string describe(const Event& event) const;
    std::string describeState() const;

    RecordingScreen screen_;
    RussianFormat format_;
    FixedClock clock_;
    TestStages stages_;
    std::vector<std::string> record_;
    bool testEverStarted_ = false;
    bool continuePressed_ = false;
    std::size_t eventsPlayed_ = 0;
};

} // namespace belbin::testing
