// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testlogic/StageEventPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using belbin::Stage;
using belbin::testing::StageEventPlayer;

// The bytes the player reads, spelled as events (see StageEvent.h).
namespace event {
constexpr std::uint8_t byte(belbin::testing::StageEvent::Kind kind) {
    return static_cast<std::uint8_t>(kind);
}
using Kind = belbin::testing::StageEvent::Kind;
constexpr std::uint8_t Key = byte(Kind::Key), ClickEntry = byte(Kind::ClickEntry),
                       ClickCheckMark = byte(Kind::ClickCheckMark), TypeIntoEntry = byte(Kind::TypeIntoEntry),
                       Tab = byte(Kind::Tab), Continue = byte(Kind::Continue), AboutOk = byte(Kind::AboutOk),
                       TypeCode = byte(Kind::TypeCode), TypeSurname = byte(Kind::TypeSurname),
                       EnterButton = byte(Kind::EnterButton), ExitButton = byte(Kind::ExitButton),
                       ClockMoves = byte(Kind::ClockMoves), StrikeKey = byte(Kind::StrikeKey),
                       RestoreKey = byte(Kind::RestoreKey);
// The key that follows Key.
constexpr std::uint8_t Enter = 0, Escape = 1, Up = 2, Down = 3, AltDown = 0x83;
// A text of one piece: "1" is piece 1, "10" piece 10, "15" piece 11, "Я" piece 22.
constexpr std::uint8_t One = 1, Ten = 10, Fifteen = 11, Ya = 22;
} // namespace event

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes key(std::uint8_t which) {
    return {event::Key, which};
}
Bytes typeInto(std::uint8_t shownEntry, std::uint8_t piece) {
    return {event::TypeIntoEntry, shownEntry, 1, piece};
}
Bytes clickEntry(std::uint8_t shownEntry) {
    return {event::ClickEntry, shownEntry};
}
Bytes clickCheckMark(std::uint8_t rowChoice) {
    return {event::ClickCheckMark, rowChoice};
}
Bytes code(std::uint8_t piece) {
    return {event::TypeCode, 1, piece};
}
Bytes surname(std::uint8_t piece) {
    return {event::TypeSurname, 1, piece};
}
const Bytes EmptySurname = {event::TypeSurname, 0};

// About box OK, code "1", surname "Я", Enter: the test runs.
const Bytes StartTest = Bytes{event::AboutOk} + code(event::One) + surname(event::Ya) + key(event::Enter);

Bytes wholeTest() {
    Bytes bytes = StartTest;
    for (std::uint8_t topic = 0; topic < 7; ++topic) {
        bytes = bytes + typeInto(topic, event::Ten) + key(event::Enter);
    }
    return bytes;
}

struct Outcome {
    Stage stage;
    int topicIndex;
    std::size_t recordLines;
    int totalShown;
    bool closed;
};

struct ReplayCase {
    const char* name;
    Bytes input;
    Outcome outcome;
};

class PlayedSessions : public ::testing::TestWithParam<ReplayCase> {};

// The player must reach deep into a run for the fuzzer's checks to mean anything: these scripts drive it
// through whole tests and restarts and must keep every rule.
TEST_P(PlayedSessions, keepEveryRuleAndReachTheExpectedState) {
    StageEventPlayer player;
    const auto broken = player.play(GetParam().input);
    EXPECT_FALSE(broken.has_value()) << *broken;
    const Outcome& expected = GetParam().outcome;
    const auto& state = player.stages().state();
    EXPECT_EQ(state.stage, expected.stage);
    EXPECT_EQ(state.topicIndex, expected.topicIndex);
    EXPECT_EQ(state.testRecord.lines().size(), expected.recordLines);
    EXPECT_EQ(player.stages().page().shownTotal(), expected.totalShown);
    EXPECT_EQ(player.screen().closed, expected.closed);
}

// Playing stops when the window closes: the events after Esc would otherwise change the stage.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PlayedSessions,
    ::testing::Values(
        ReplayCase{"escapeOnTheStartPanelCloses",
                   key(event::Escape) + Bytes{event::AboutOk},
                   {Stage::StartPanel, 0, 0, 0, true}},
        ReplayCase{"identificationNeedsBothFields",
                   key(event::Enter) + code(event::One) + Bytes{event::EnterButton} + EmptySurname + key(event::Enter),
                   {Stage::Identification, 0, 0, 0, false}},
        ReplayCase{"escButtonClosesDuringIdentification",
                   key(event::Enter) + code(event::One) + surname(event::Ya) + Bytes{event::ExitButton} +
                       key(event::Enter),
                   {Stage::Identification, 0, 0, 0, true}},
        ReplayCase{"wholeTestReachesTheResult", wholeTest(), {Stage::Result, 7, 15, 10, false}},
        ReplayCase{"restartFromTheResult",
                   wholeTest() + Bytes{event::AboutOk} + typeInto(0, event::Fifteen),
                   {Stage::Running, 0, 19, 10, false}},
        ReplayCase{"overflowThenContinue",
                   StartTest + clickEntry(1) + typeInto(1, 7) + clickEntry(0) + typeInto(0, 5) + Bytes{event::Continue},
                   {Stage::Running, 1, 4, 0, false}},
        // "15" counts 10; once the focus leaves, by Down or by a click in another entry, it shows 10 too.
        ReplayCase{"fifteenShowsTenOnceLeft",
                   StartTest + typeInto(0, event::Fifteen) + key(event::Down) + clickEntry(0) +
                       typeInto(0, event::Fifteen) + clickEntry(4),
                   {Stage::Running, 0, 4, 10, false}},
        // Striking row 1, whose entry has the focus, hands the focus to entry 2: the arrows go on from there.
        ReplayCase{"struckRowsAndArrows",
                   StartTest + clickCheckMark(2) + clickCheckMark(0) + key(event::Down) + key(event::Up) +
                       key(event::AltDown) + Bytes{event::Tab, 0} + typeInto(2, 9) +
                       Bytes{event::ClockMoves, 23, 59, 30},
                   {Stage::Running, 0, 4, 9, false}},
        // Ctrl+Delete in entry 1 strikes it and moves the focus to entry 2, which takes 10 points; Ctrl+Insert
        // there brings row 1 back; seven Tabs reach Continue and Enter goes on to topic 2.
        ReplayCase{"keyboardAloneStrikesRestoresAndTabsToContinue",
                   StartTest + Bytes{event::StrikeKey} + typeInto(0, event::Ten) + Bytes{event::RestoreKey} +
                       Bytes{event::Tab, 0, event::Tab, 0, event::Tab, 0, event::Tab, 0, event::Tab, 0, event::Tab, 0,
                             event::Tab, 0} +
                       key(event::Enter),
                   {Stage::Running, 1, 4, 0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
