#include "StageEventPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using belbin::Stage;
using belbin::testing::StageEventPlayer;

// The bytes the player reads, spelled as events (the first byte of each names it).
namespace event {
constexpr std::uint8_t Key = 0, ClickEntry = 1, ClickCheckMark = 2, TypeIntoEntry = 3, Tab = 4, Continue = 5,
                       AboutOk = 6, TypeCode = 7, TypeSurname = 8, EnterButton = 9, ExitButton = 10, ClockMoves = 11;
constexpr std::uint8_t Enter = 0, Escape = 1, Up = 2, Down = 3, Alt = 0x80;
// A text of one piece: "1" is piece 1, "10" piece 10, "15" piece 11, "Я" piece 22.
constexpr std::uint8_t One = 1, Ten = 10, Fifteen = 11, Ya = 22;
} // namespace event

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// About box OK, code "1", surname "Я", Enter: the test runs.
const Bytes StartTest = {event::AboutOk, event::TypeCode, 1,           event::One, event::TypeSurname, 1,
                         event::Ya,      event::Key,      event::Enter};
// Ten points into the n-th shown entry, then Enter.
Bytes answerTopic(std::uint8_t shownEntry) {
    return {event::TypeIntoEntry, shownEntry, 1, event::Ten, event::Key, event::Enter};
}

Bytes wholeTest() {
    Bytes bytes = StartTest;
    for (std::uint8_t topic = 0; topic < 7; ++topic) {
        bytes = bytes + answerTopic(topic);
    }
    return bytes;
}

struct ReplayCase {
    const char* name;
    Bytes input;
    Stage stage;
    int topicIndex;
    std::size_t recordLines;
    int totalShown;
};

class PlayedSessions : public ::testing::TestWithParam<ReplayCase> {};

// The player must reach deep into a run for the fuzzer's checks to mean anything: these scripts drive it
// through whole tests and restarts and must keep every rule.
TEST_P(PlayedSessions, keepEveryRuleAndReachTheExpectedState) {
    StageEventPlayer player;
    const auto broken = player.play(GetParam().input);
    EXPECT_FALSE(broken.has_value()) << *broken;
    const auto& state = player.stages().state();
    EXPECT_EQ(state.stage, GetParam().stage);
    EXPECT_EQ(state.topicIndex, GetParam().topicIndex);
    EXPECT_EQ(state.testRecord.lines().size(), GetParam().recordLines);
    EXPECT_EQ(player.stages().page().shownTotal(), GetParam().totalShown);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PlayedSessions,
    ::testing::Values(
        ReplayCase{
            "escapeOnTheStartPanelCloses", {event::Key, event::Escape, event::AboutOk}, Stage::StartPanel, 0, 0, 0},
        ReplayCase{"identificationNeedsBothFields",
                   {event::Key, event::Enter, event::TypeCode, 1, event::One, event::EnterButton, event::TypeSurname, 0,
                    event::Key, event::Enter},
                   Stage::Identification,
                   0,
                   0,
                   0},
        ReplayCase{"escButtonClosesDuringIdentification",
                   {event::Key, event::Enter, event::TypeCode, 1, event::One, event::TypeSurname, 1, event::Ya,
                    event::ExitButton, event::Key, event::Enter},
                   Stage::Identification,
                   0,
                   0,
                   0},
        ReplayCase{"wholeTestReachesTheResult", wholeTest(), Stage::Result, 7, 15, 10},
        ReplayCase{"restartFromTheResult",
                   wholeTest() + Bytes{event::AboutOk, event::TypeIntoEntry, 0, 1, event::Fifteen}, Stage::Running, 0,
                   19, 10},
        ReplayCase{"overflowThenContinue",
                   StartTest + Bytes{event::ClickEntry, 1, event::TypeIntoEntry, 1, 1, 7, event::ClickEntry, 0,
                                     event::TypeIntoEntry, 0, 1, 5, event::Continue},
                   Stage::Running, 1, 4, 0},
        ReplayCase{"struckRowsAndArrows",
                   StartTest + Bytes{event::ClickCheckMark,
                                     2,
                                     event::ClickCheckMark,
                                     0,
                                     event::Key,
                                     event::Down,
                                     event::Key,
                                     event::Up,
                                     event::Key,
                                     event::Down | event::Alt,
                                     event::Tab,
                                     0,
                                     event::TypeIntoEntry,
                                     2,
                                     1,
                                     9,
                                     event::ClockMoves,
                                     23,
                                     59,
                                     30},
                   Stage::Running, 0, 4, 9}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
