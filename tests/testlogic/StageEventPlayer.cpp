// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testlogic/StageEventPlayer.h"

#include "content/Questionnaire.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace belbin::testing {

namespace {

// Plays decoded events against a TestStages wired to a recording screen, a journal and a settable
// clock, and checks the rules after each one. For every event, play() takes a snapshot, apply()
// performs the event, and brokenRule() compares the outcome with the snapshot. The checks answer
// with an empty text for a kept rule and a message for a broken one, and the first message ends
// the run. Screen, journal, known record lines and event count carry over between events, so one
// player stands for one run of the program.
constexpr int MaxRoleTotal = MaxPoints * questionnaire::TopicCount;

// A text that a test can carry as its code or surname: something else than blanks, on one line, with no blank
// at either end.
bool isFilledLine(std::string_view text) {
    const bool hasControl = std::any_of(text.begin(), text.end(), [](char ch) {
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7F;
    });
    // The test for emptiness comes first because front() and back() are undefined on an empty
    // text. A text of blanks alone fails on its first character.
    return !text.empty() && !hasControl && text.front() != ' ' && text.back() != ' ';
}

} // namespace

// The screen, format and clock are declared before stages_, so they exist when it is built from
// them. The journal is declared after it and can only be attached in the body; keep this in mind
// when reordering the members.
StageEventPlayer::StageEventPlayer() : stages_(screen_, format_, clock_) {
    stages_.reportTo(journal_);
    screen_.reportFocusTo(stages_.page());
}

std::optional<std::string> StageEventPlayer::play(std::span<const std::uint8_t> input) {
    ByteReader reader(input);
    // Nothing is played once the window has closed, even if bytes are left. An empty input plays
    // no event and returns nothing.
    while (!reader.empty() && !screen_.closed) {
        StageEvent event = readStageEvent(reader);
        // Has to precede apply(), which changes the stage, page and journal that the rules compare
        // with.
        const Before before = snapshot();
        // This flag and the list of left entries describe a single event. Left over from an
        // earlier one, the flag would excuse a topic step that no Continue caused.
        continuePressed_ = false;
        screen_.entriesLeft.clear();
        std::string_view broken = apply(event);
        // A rule broken inside the step itself is reported first, and the general rules are then
        // skipped.
        if (broken.empty()) {
            broken = brokenRule(before);
        }
        // The fake only has to show the latest calls; keeping them all would grow without bound.
        screen_.calls.clear();
        // Counts events that reached nothing too, so the number in a report is the position in the
        // decoded input, starting at 1.
        ++eventsPlayed_;
        if (!broken.empty()) {
            return std::string(broken) + "\n  after event " + std::to_string(eventsPlayed_) + ": " + describe(event) +
                   "\n  " + describeState();
        }
    }
    return std::nullopt;
}

// Performs one event and notes in it whether the screen offered a place for it and which row it
// hit, for describe() to report. The returned message is empty except where a step checks its own
// outcome.
std::string_view StageEventPlayer::apply(StageEvent& event) {
    using Kind = StageEvent::Kind;
    // Both conditions are taken before the event acts, since they decide whether a person could
    // have done it at all.
    const bool page = pageOnScreen();
    const bool identification = stages_.state().stage == Stage::Identification;
    event.reached = true;
    switch (event.kind) {
    case Kind::Key:
        return pressKey(event);
    case Kind::Continue:
        return clickContinue();
    case Kind::AboutOk:
        // Called at every stage, as are key presses and Continue, so the stages also meet these
        // calls out of turn.
        stages_.aboutConfirmed();
        break;
    case Kind::ClockMoves:
        clock_.time = event.time;
        break;
    case Kind::ClickEntry:
        event.reached = page;
        if (page) {
            clickEntry(event);
        }
        break;
    case Kind::ClickCheckMark:
        event.reached = page;
        if (page) {
            // Runs over all rows, struck ones included, because a struck row's check image can be
            // clicked as well. With eight rows, choice 7 gives row 8 and choice 8 gives row 1.
            event.row = event.choice % questionnaire::StatementsPerTopic + 1;
            stages_.page().checkClicked(event.row);
        }
        break;
    case Kind::TypeIntoEntry:
        event.reached = page;
        if (page) {
            typeIntoEntry(event);
        }
        break;
    case Kind::Tab:
        event.reached = page;
        if (page) {
            moveFocusByTab(event);
        }
        break;
    // The keys act in the entry that has the focus: with the focus elsewhere they reach no entry.
    case Kind::StrikeKey:
    case Kind::RestoreKey:
        event.reached = page && focusedShownEntry() != 0;
        if (event.reached) {
            return pressStrikeOrRestoreKey(event);
        }
        break;
    // The identification panel is in front, and so typeable, only while the subject is identified.
    case Kind::TypeCode:
        event.reached = identification;
        if (identification) {
            // Only the text on the screen changes; the stages are not called until a button or key
            // event.
            screen_.code = event.text;
        }
        break;
    case Kind::TypeSurname:
        event.reached = identification;
        if (identification) {
            screen_.surname = event.text;
        }
        break;
    case Kind::EnterButton:
        event.reached = identification;
        if (identification) {
            stages_.enterPressed();
        }
        break;
    case Kind::ExitButton:
        event.reached = identification;
        if (identification) {
            stages_.exitPressed();
        }
        break;
    }
    return {};
}

std::string_view StageEventPlayer::pressKey(const StageEvent& event) {
    // Enter can stand for Continue, so it too permits the topic counter to advance in
    // brokenStageRule().
    continuePressed_ = event.key.code == KeyEnter;
    stages_.keyPressed(event.key.code);
    // The stage is asked again because keyPressed() may have closed the window or left the page.
    // If the key brought the page up, the focused entry receives the same key.
    if (screen_.closed || !pageOnScreen()) {
        return {};
    }
    if (const int row = focusedShownEntry(); row != 0) {
        stages_.page().entryKeyPressed(row, event.key.entryKey, event.modifier);
    }
    return {};
}

// A click reaches the button only while the page is in front and the button is enabled; calling the
// handler otherwise checks that it keeps to that itself.
std::string_view StageEventPlayer::clickContinue() {
    // Splits a real click from a call that no click could cause. The second is made on purpose, to
    // see that the handler ignores it.
    if (pageOnScreen() && screen_.continueEnabled) {
        screen_.moveFocus(0); // the button takes the focus when it is pressed
        continuePressed_ = true;
        stages_.continuePressed();
        return {};
    }
    const int topicIndex = stages_.state().topicIndex;
    stages_.continuePressed();
    // The call list was emptied after the previous event, so anything in it now was caused by this
    // press. The topic counter is compared as well, to catch a step that left the screen alone.
    if (!screen_.calls.empty() || stages_.state().topicIndex != topicIndex) {
        return "Continue acted although its button could not be clicked";
    }
    return {};
}

void StageEventPlayer::clickEntry(StageEvent& event) {
    const std::vector<int> rows = shownRows();
    // The choice counts through the rows still shown: with rows 1, 3 and 4, choice 5 gives index 2
    // and so row 4. At least one row must be shown, or the remainder would divide by zero;
    // brokenPageRule() ends the run when none is.
    event.row = rows[event.choice % rows.size()];
    screen_.moveFocus(event.row);
    stages_.page().entryClicked(event.row);
}

void StageEventPlayer::typeIntoEntry(StageEvent& event) {
    const std::vector<int> rows = shownRows();
    event.row = rows[event.choice % rows.size()];
    // The screen gets the text before the page is told, as in a real field, where the change is
    // already visible when it is reported. Rows count from 1 and the array from 0. The focus does
    // not move.
    screen_.entryTexts[static_cast<std::size_t>(event.row - 1)] = event.text;
    stages_.page().entryChanged(event.row, event.text);
}

// Round the shown entries and, while it is enabled, Continue after the last of them (row 0). From a control
// outside the round, Tab goes to the first entry and Shift+Tab to the last stop.
void StageEventPlayer::moveFocusByTab(StageEvent& event) {
    std::vector<int> stops = shownRows();
    if (screen_.continueEnabled) {
        stops.push_back(0);
    }
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    // focusedShownEntry() gives 0 both for Continue and for a focus outside the round. While
    // Continue is enabled, 0 is found as the last stop; otherwise it is not found and at equals
    // count.
    const auto at = std::find(stops.begin(), stops.end(), focusedShownEntry()) - stops.begin();
    std::ptrdiff_t next = 0;
    if (at == count) {
        next = event.modifier ? count - 1 : 0;
    } else {
        // A step back is written as count - 1 steps forward, which avoids a negative remainder.
        // With nine stops, Shift+Tab from the first gives (0 + 8) % 9 = 8, which is Continue.
        next = (at + (event.modifier ? count - 1 : 1)) % count;
    }
    event.row = stops[static_cast<std::size_t>(next)];
    screen_.moveFocus(event.row);
}

// The keys follow the rules of a click on a check image: Ctrl+Delete strikes the focused entry's row unless it
// is the last in play; Ctrl+Insert brings back the struck row nearest above, looking round from the bottom.
// Nothing else changes, and the entry never acts on either key itself.
std::string_view StageEventPlayer::pressStrikeOrRestoreKey(StageEvent& event) {
    TopicPage& page = stages_.page();
    event.row = focusedShownEntry();
    const bool strike = event.kind == StageEvent::Kind::StrikeKey;
    // A copy worked out ahead by the rules of the keys, so the page's own result can be compared
    // with it after the key.
    questionnaire::StruckRows expected = page.struckRows();
    if (strike && page.activeCount() >= 2) {
        expected[static_cast<std::size_t>(event.row - 1)] = true;
    }
    // Skipped for a strike. Otherwise it looks at every row but the focused one, which is shown
    // and so cannot be struck, and stops at the first struck row. If there is none, the
    // expectation stays unchanged.
    for (int step = 1; !strike && step < questionnaire::StatementsPerTopic; ++step) {
        // Adding the row count keeps the index from going negative: from row 2 of eight, step 2
        // gives (2 - 1 - 2 + 8) % 8 = 7, which is row 8.
        const auto above = static_cast<std::size_t>((event.row - 1 - step + questionnaire::StatementsPerTopic) %
                                                    questionnaire::StatementsPerTopic);
        if (expected[above]) {
            expected[above] = false;
            break;
        }
    }
    // Has to be copied before the next condition, because the call inside it is what performs the
    // strike or restore.
    const questionnaire::TopicPoints pointsBefore = page.values();
    if (!page.entryKeyPressed(event.row, strike ? EntryKey::StrikeStatement : EntryKey::RestoreStatement, false)) {
        return "the entry was left to act on the strike or restore key itself";
    }
    if (page.struckRows() != expected) {
        return "the strike or restore key changed other rows than a click on the check image would";
    }
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        // A row just struck is left out, as it gives up its points. A restored row is included and
        // has to return with the 0 it held while struck.
        if (!expected[i] && page.value(r) != pointsBefore[i]) {
            return "the strike or restore key changed the points of a row in play";
        }
    }
    return {};
}

// Runs the checks in a fixed order and returns the first message.
std::string_view StageEventPlayer::brokenRule(const Before& before) {
    const auto& lines = stages_.state().testRecord.lines();
    // A start shows as a record that has grown while the stage is Running. record_ still holds the
    // lines known before this event, so this must be worked out before brokenRecordRule() adds the
    // new ones.
    const bool testStarted = stages_.state().stage == Stage::Running && lines.size() > record_.size();
    testEverStarted_ = testEverStarted_ || testStarted;
    std::string_view broken = brokenRecordRule();
    if (broken.empty()) {
        broken = brokenPageRule();
    }
    if (broken.empty()) {
        broken = brokenLeftEntryRule();
    }
    // Before the first test the screen is not compared with the page; from then on it is, at every
    // stage.
    if (broken.empty() && testEverStarted_) {
        broken = brokenScreenRule();
    }
    if (broken.empty()) {
        broken = brokenStageRule(before, testStarted);
    }
    if (broken.empty()) {
        broken = brokenJournalRule(before, testStarted);
    }
    // The stage matters here: the last answer also advances the counter but leads to the result,
    // where no fresh page is expected.
    const bool nextTopic =
        stages_.state().stage == Stage::Running && stages_.state().topicIndex == before.topicIndex + 1;
    if (broken.empty() && (testStarted || nextTopic)) {
        broken = brokenTopicStartRule();
    }
    return broken;
}

std::string_view StageEventPlayer::brokenPageRule() const {
    const TopicPage& page = stages_.page();
    if (page.shownTotal() != page.sum()) {
        return "the shown total differs from the points that scoring reads";
    }
    if (page.sum() < 0 || page.sum() > MaxPoints) {
        return "the total lies outside 0..10";
    }
    if (page.shownBalance() != MaxPoints - page.shownTotal()) {
        return "the balance is not 10 minus the total";
    }
    // Checked both ways: a total of 9 must leave Continue off, and a total of 10 must turn it on.
    if (page.continueEnabled() != (page.shownTotal() == MaxPoints)) {
        return "Continue is not enabled exactly at a total of 10";
    }
    if (page.activeCount() < 1) {
        return "no row is left in play";
    }
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        if (!page.isActive(r) && page.value(r) != 0) {
            return "a struck row holds points";
        }
    }
    if (!page.isActive(page.currentEntry())) {
        return "the current entry is a struck row";
    }
    return {};
}

// Looks only at entries that lost the focus during this event, since an entry being typed into may
// show a text that differs from its count.
std::string_view StageEventPlayer::brokenLeftEntryRule() const {
    for (const int row : screen_.entriesLeft) {
        // The value is the one after the whole event. If the event also reset the page, the text
        // has to match the reset value.
        if (screen_.entryTexts[static_cast<std::size_t>(row - 1)] != entryText(stages_.page().value(row))) {
            return "an entry that lost the focus shows other than the whole number it counts";
        }
    }
    return {};
}

std::string_view StageEventPlayer::brokenScreenRule() const {
    const TopicPage& page = stages_.page();
    if (screen_.total != page.shownTotal()) {
        return "the screen shows another total than the page";
    }
    if (screen_.balance != MaxPoints - screen_.total) {
        return "the screen's balance is not 10 minus its total";
    }
    if (screen_.continueEnabled != page.continueEnabled()) {
        return "the screen's Continue button disagrees with the page";
    }
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        // A row in play must be both shown and ticked, and a struck row neither.
        if (screen_.rowShown[i] != page.isActive(r) || screen_.ticked[i] != page.isActive(r)) {
            return "the screen shows a row otherwise than it is in play";
        }
    }
    if (screen_.focusedEntry != 0 && !page.isActive(screen_.focusedEntry)) {
        return "the focus stayed in the hidden entry of a struck row";
    }
    return {};
}

std::string_view StageEventPlayer::brokenStageRule(const Before& before, bool testStarted) const {
    const TestState& state = stages_.state();
    const auto moved = [&](Stage from, Stage to) { return before.stage == from && state.stage == to; };
    // An event may leave the stage alone or make one of these four moves. The last one lets a
    // further test follow in the same run.
    if (state.stage != before.stage && !moved(Stage::StartPanel, Stage::Identification) &&
        !moved(Stage::Identification, Stage::Running) && !moved(Stage::Running, Stage::Result) &&
        !moved(Stage::Result, Stage::Running)) {
        return "the stage moved off its table";
    }
    if (screen_.closed && before.stage != Stage::StartPanel && before.stage != Stage::Identification) {
        return "the window closed while a test ran or showed its result";
    }
    // The emptiness test guards back(). A start that the journal missed altogether is caught by
    // the count in brokenJournalRule().
    if (testStarted && !journal_.tests.empty() &&
        (!isFilledLine(journal_.tests.back().begun.code) || !isFilledLine(journal_.tests.back().begun.surname))) {
        return "a test started without both code and surname, each one line without blanks at its ends";
    }
    if (testStarted && state.topicIndex != 0) {
        return "a test started elsewhere than at topic 1";
    }
    // A start is exempt because it sets the counter back to 0. Any other change must be a single
    // step in an event that pressed Continue or Enter.
    if (!testStarted && state.topicIndex != before.topicIndex &&
        !(state.topicIndex == before.topicIndex + 1 && continuePressed_)) {
        return "the topic counter moved other than by one Continue";
    }
    // The counter holds the topics answered so far, so 7 is a valid value once the last one is
    // done.
    if (state.topicIndex < 0 || state.topicIndex > questionnaire::TopicCount) {
        return "the topic counter left 0..7";
    }
    if (state.stage == Stage::Result && state.topicIndex != questionnaire::TopicCount) {
        return "the result shows before the seventh topic was answered";
    }
    // After three answered topics, for example, the totals must add up to 30.
    if (roleTotal() != MaxPoints * state.topicIndex) {
        return "the role totals do not hold 10 points per answered topic";
    }
    // Needed besides the sum: totals of 80 and -10 would still add up to the 70 of a finished
    // test.
    const bool inRange = std::all_of(state.roleScores.begin(), state.roleScores.end(),
                                     [](int score) { return score >= 0 && score <= MaxRoleTotal; });
    if (!inRange) {
        return "a role total lies outside 0..70";
    }
    return {};
}

std::string_view StageEventPlayer::brokenTopicStartRule() const {
    const TopicPage& page = stages_.page();
    if (page.activeCount() != questionnaire::StatementsPerTopic || page.sum() != 0 || page.shownTotal() != 0 ||
        page.continueEnabled()) {
        return "a topic started on a page that was not reset";
    }
    // The page's current entry and the screen's focus are kept separately, so both are checked.
    if (page.currentEntry() != 1 || screen_.focusedEntry != 1) {
        return "a topic started elsewhere than in entry 1 with the focus";
    }
    return {};
}

// Besides checking, this brings record_ up to date for the next event, so it has to run for every
// event that gets this far.
std::string_view StageEventPlayer::brokenRecordRule() {
    const auto& lines = stages_.state().testRecord.lines();
    // The size is compared first; with fewer lines than known, std::equal would read past their
    // end.
    if (lines.size() < record_.size() || !std::equal(record_.begin(), record_.end(), lines.begin())) {
        return "a line of the record was changed or removed";
    }
    // Only the new tail is copied: with 3 lines known and 5 present, the last two are added.
    record_.insert(record_.end(), lines.begin() + static_cast<std::ptrdiff_t>(record_.size()), lines.end());
    return {};
}

StageEventPlayer::Before StageEventPlayer::snapshot() const {
    const TestState& state = stages_.state();
    const TopicPage& page = stages_.page();
    // Topics are numbered from 1 and the counter from 0, hence the + 1. The last figure counts the
    // topics of the latest test alone and is 0 when there is no test.
    return {state.stage,
            state.topicIndex,
            {state.topicIndex + 1, page.values(), page.struckRows()},
            journal_.tests.size(),
            journal_.tests.empty() ? 0 : journal_.tests.back().topics.size()};
}

// The journal must receive exactly the topics that were scored, in order, with the points the page held,
// and a finished test must keep the totals the result shows.
std::string_view StageEventPlayer::brokenJournalRule(const Before& before, bool testStarted) const {
    if (journal_.strayCalls != 0) {
        return "the journal was told of a topic or a result with no test begun";
    }
    if (journal_.tests.size() != before.journalTests + (testStarted ? 1 : 0)) {
        return "the journal was told of a test that did not begin, or missed one that did";
    }
    if (journal_.tests.empty()) {
        return {};
    }
    const RecordingJournal::Test& test = journal_.tests.back();
    const bool scored = !testStarted && stages_.state().topicIndex == before.topicIndex + 1;
    // A new test is now the last in the journal, so its count begins at 0 rather than at that of
    // the test before it.
    const std::size_t expectedTopics = testStarted ? 0 : before.journalTopics + (scored ? 1 : 0);
    if (test.topics.size() != expectedTopics) {
        return "the journal holds other topics than were scored";
    }
    if (scored) {
        const TopicAnswered& last = test.topics.back();
        // Compared with the snapshot, since the page may already have been reset for the next
        // topic. The count checked above ensures that back() has an element.
        if (last.topic != before.page.topic || last.points != before.page.points || last.struck != before.page.struck) {
            return "the journal got a topic otherwise than the page held it";
        }
    }
    // Works both ways: the result must not show without a finished entry, and an entry must not be
    // finished before the result shows.
    if (test.finished.has_value() != (stages_.state().stage == Stage::Result)) {
        return "the journal's test is finished otherwise than the result shows";
    }
    if (test.finished &&
        (test.finished->totals != stages_.state().roleScores || test.finished->totals != screen_.resultScores)) {
        return "the journal keeps other totals than the result shows";
    }
    return {};
}

// Rows come in ascending order, which the Tab round and the choice of an entry depend on.
std::vector<int> StageEventPlayer::shownRows() const {
    std::vector<int> rows;
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        if (stages_.page().isActive(r)) {
            rows.push_back(r);
        }
    }
    return rows;
}

// The entry with the keyboard focus, or 0 when the focus is elsewhere or its entry was hidden.
int StageEventPlayer::focusedShownEntry() const {
    const int row = screen_.focusedEntry;
    // The range is tested first, so that isActive() is not asked about row 0 or any other number
    // that is not a row.
    return row >= 1 && row <= questionnaire::StatementsPerTopic && stages_.page().isActive(row) ? row : 0;
}

bool StageEventPlayer::pageOnScreen() const {
    return stages_.state().stage == Stage::Running;
}

int StageEventPlayer::roleTotal() const {
    const questionnaire::RoleScores& scores = stages_.state().roleScores;
    return std::accumulate(scores.begin(), scores.end(), 0);
}

// Puts the page's and the screen's figures side by side, so that a mismatch can be read off the
// report.
std::string StageEventPlayer::describeState() const {
    const TopicPage& page = stages_.page();
    const TestState& state = stages_.state();
    std::string values;
    std::string rows;
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        values += (r == 1 ? "" : " ") + quoted(page.text(r));
        // One digit per row: 11011111 means that row 3 is struck.
        rows += page.isActive(r) ? '1' : '0';
    }
    std::string scores;
    for (int score : state.roleScores) {
        scores += " " + std::to_string(score);
    }
    return "stage " + std::to_string(static_cast<int>(state.stage)) + ", topics answered " +
           std::to_string(state.topicIndex) + ", role totals" + scores + "\n  page: entries " + values +
           ", rows in play " + rows + ", current " + std::to_string(page.currentEntry()) + ", total " +
           std::to_string(page.shownTotal()) + " (sum " + std::to_string(page.sum()) + "), balance " +
           std::to_string(page.shownBalance()) + ", Continue " + (page.continueEnabled() ? "on" : "off") +
           "\n  screen: total " + std::to_string(screen_.total) + ", balance " + std::to_string(screen_.balance) +
           ", Continue " + (screen_.continueEnabled ? "on" : "off") + ", focus " + std::to_string(screen_.focusedEntry);
}

} // namespace belbin::testing
