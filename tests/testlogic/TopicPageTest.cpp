// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/TopicPage.h"
#include "tests/support/Assertions.h"
#include "tests/testlogic/RecordingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using belbin::EntryKey;
using belbin::TopicPage;
using belbin::testing::RecordingScreen;

// Replays lists of user events on a TopicPage that draws on a RecordingScreen, and checks that ten
// points shared among eight statements stay consistent. The small functions below build the
// events, apply passes each one on in the order a real entry field would, and expectConsistent
// checks the page against the screen after it. A PageCase then says how the page must look at the
// end of its list. The tests after the cases use a page directly where the exact calls, the return
// value of a key or a forbidden row number matters.
struct Event {
    // The kind decides which of the other members apply: text belongs to Type, and key and alt
    // belong to Key.
    enum Kind { Type, Click, Focus, Elsewhere, Key, Check } kind;
    // Rows count from 1 to 8. Elsewhere carries 0, which moveFocus takes as no entry at all.
    int row;
    std::string text;
    // The defaults let the builders for other kinds leave out the last two members in their
    // braces.
    EntryKey key = EntryKey::Other;
    bool alt = false;
};

// Typing does not move the focus, so a case can type into an entry that is not the current one, as
// a paste would.
Event type(int row, std::string text) {
    return {Event::Type, row, std::move(text)};
}
// A click brings the focus along: apply moves the focus first and reports the click after it.
Event click(int row) {
    return {Event::Click, row, {}};
}
// Moves the focus without a click, the way the Tab key does.
Event focus(int row) {
    return {Event::Focus, row, {}};
}
// The focus goes to a control that is no entry: a statement, the instruction, a button.
Event focusElsewhere() {
    return {Event::Elsewhere, 0, {}};
}
// The row is the entry that receives the key, which a case has to choose to match the focus it has
// built up so far.
Event key(int row, EntryKey k, bool alt = false) {
    return {Event::Key, row, {}, k, alt};
}
// A click on the check image acts as a switch: it strikes an active row and restores a struck one.
// It does not move the focus by itself.
Event check(int row) {
    return {Event::Check, row, {}};
}

// Plays the part of the window, which changes its own entry first and tells the page afterwards.
// Results of the page calls are not checked here, but by expectConsistent and the final
// comparison.
void apply(TopicPage& page, RecordingScreen& screen, const Event& e) {
    switch (e.kind) {
    case Event::Type:
        // Must come before entryChanged. The page may answer with a corrected text, such as 3 for
        // a typed 5 when seven points are already given, and a later write would put the 5 back.
        screen.entryTexts[static_cast<std::size_t>(e.row - 1)] = e.text; // the entry shows what is typed
        page.entryChanged(e.row, e.text);
        break;
    case Event::Click:
        // The focus moves before the click is reported, so the entry left behind is redrawn first,
        // as in aLongTextLeavesAsTenByAClickElsewhere, where \"056,64\" turns into 10.
        screen.moveFocus(e.row);
        page.entryClicked(e.row);
        break;
    case Event::Focus:
    // Both kinds just move the focus. The page hears of it from the screen, which the test has
    // connected to it with reportFocusTo.
    case Event::Elsewhere:
        screen.moveFocus(e.row);
        break;
    case Event::Key:
        // The returned value, which tells whether the page used up the key, is dropped here; the
        // TopicPageKeys tests check it.
        page.entryKeyPressed(e.row, e.key, e.alt);
        break;
    case Event::Check:
        page.checkClicked(e.row);
        break;
    }
}

// Joins the counted points of the eight rows with blanks, for example \"4 0 0 0 0 0 0 0\", so that
// a case is one readable string and a failure shows all rows at once.
std::string valuesOf(const TopicPage& page) {
    std::string text;
    for (int v : page.values()) {
        text += (text.empty() ? "" : " ") + std::to_string(v);
    }
    return text;
}

// Reads the texts as the entries show them, which can differ from the counted points: after typing
// 15 into entry 1 the text is 15 and the value is 10.
std::string textsOf(const RecordingScreen& screen) {
    std::string texts;
    for (const std::string& text : screen.entryTexts) {
        texts += (texts.empty() ? "" : " ") + text;
    }
    return texts;
}

// One character per row with row 1 on the left, so \"10111111\" means that row 2 is struck.
std::string activeRowsOf(const TopicPage& page) {
    std::string mask;
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        mask += page.isActive(r) ? '1' : '0';
    }
    return mask;
}

// What must hold after every event, whatever happened before.
void expectConsistent(const TopicPage& page, const RecordingScreen& screen) {
    // The shown total and the sum of the rows are asked for separately, so a total that was not
    // updated after a correction or a strike is found.
    EXPECT_EQ(page.shownTotal(), page.sum()) << "the shown total must be what scoring reads";
    // The sum may never pass ten, not even between two events, since a surplus is cut in the entry
    // that was just typed into.
    EXPECT_LE(page.sum(), belbin::MaxPoints);
    EXPECT_EQ(screen.total, page.shownTotal());
    EXPECT_EQ(screen.balance, belbin::MaxPoints - page.shownTotal());
    // Continue is tied to exactly ten points in both directions: it must come on at ten and go off
    // again when a strike takes points away.
    EXPECT_EQ(page.continueEnabled(), page.shownTotal() == belbin::MaxPoints);
    EXPECT_EQ(screen.continueEnabled, page.continueEnabled());
    // One row has to stay in play, as ten points could not be given to anything otherwise.
    EXPECT_GE(page.activeCount(), 1);
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        // Rows count from 1 and the arrays of the recording screen from 0.
        const auto i = static_cast<std::size_t>(r - 1);
        EXPECT_EQ(screen.rowShown[i], page.isActive(r)) << "row " << r;
        EXPECT_EQ(screen.ticked[i], page.isActive(r)) << "row " << r;
        // Points left on a struck row would still count in the sum although the subject can no
        // longer see or change them.
        if (!page.isActive(r)) {
            EXPECT_EQ(page.value(r), 0) << "a struck row holds no points, row " << r;
        }
    }
}

struct PageCase {
    const char* name;
    // Played from a page with no points, all rows active and entry 1 current, so a case lists just
    // what differs from that.
    std::vector<Event> events;
    // The points as counted, in the form that valuesOf gives. Compare texts, which holds what the
    // entries display.
    std::string values;
    bool continueEnabled;
    std::string_view status;
    // The entry the page regards as current. It stays set when the focus goes to another control,
    // so it can be 3 while focusedEntry is 0.
    int currentEntry;
    // In the form of activeRowsOf, with 1 for a row in play and 0 for a struck one.
    std::string activeRows;
    std::string texts; // what the entries show
    int focusedEntry;  // the entry with the keyboard focus, 0 for another control
};

// Needs no members of its own: the test builds its page and its screen itself, so no state passes
// from one case to the next.
class TopicPageRules : public ::testing::TestWithParam<PageCase> {};

// Short names for the two statuses and two keys keep the long table below readable. Arrows is
// expected below ten points and Continue at ten.
constexpr auto Arrows = belbin::StatusUseMouseOrArrows;
constexpr auto Continue = belbin::StatusPressContinue;
constexpr auto Strike = EntryKey::StrikeStatement;
constexpr auto Restore = EntryKey::RestoreStatement;

TEST_P(TopicPageRules, keepsTheTenPointsConsistent) {
    RecordingScreen screen;
    TopicPage page(screen);
    // From here on, a focus change on the screen is passed to the page, which makes the entry
    // current and redraws the one being left. Without this, the focus events would not reach the
    // page.
    screen.reportFocusTo(page);
    // These three calls put the page in the state of a fresh topic: all rows ticked, no points,
    // and entry 1 current and focused. Cases that begin by typing into entry 1 rely on this.
    page.resetChecks();
    page.clearTotals();
    page.setCurrentEntry(1);
    // The starting calls on the page do not stand for the start of a test, which is what sets this
    // text, so it is set by hand for the cases that never reach ten points.
    screen.setStatus(Arrows);
    for (const Event& e : GetParam().events) {
        apply(page, screen, e);
        // Checked after each event and not just at the end, so that a wrong state in the middle is
        // found even if a later event repairs it.
        expectConsistent(page, screen);
    }
    EXPECT_EQ(valuesOf(page), GetParam().values);
    EXPECT_EQ(page.continueEnabled(), GetParam().continueEnabled);
    EXPECT_EQ(screen.status, GetParam().status);
    EXPECT_EQ(page.currentEntry(), GetParam().currentEntry);
    EXPECT_EQ(activeRowsOf(page), GetParam().activeRows);
    EXPECT_EQ(textsOf(screen), GetParam().texts);
    EXPECT_EQ(screen.focusedEntry, GetParam().focusedEntry);
}

// In overflowLeavesWhatIsLeft row 2 holds 7, so the 5 typed into row 1 would make 12 and is cut to
// 3, the rest up to ten. In replacingByNineKeepsTen the old 3 no longer counts when 9 takes its
// place: 10 minus the 5 of row 2 leaves 5. A single 15 counts as 10, but its text stays until the
// entry is left. Striking the current row moves on to the next active one, past struck rows and
// from row 8 round to row 1.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TopicPageRules,
    ::testing::Values(PageCase{"fifteenCountsAsTen",
                               {click(1), type(1, "1"), type(1, "15")},
                               "10 0 0 0 0 0 0 0",
                               true,
                               Continue,
                               1,
                               "11111111",
                               "15 0 0 0 0 0 0 0",
                               1},
                      PageCase{"overflowLeavesWhatIsLeft",
                               {click(2), type(2, "7"), click(1), type(1, ""), type(1, "5")},
                               "3 7 0 0 0 0 0 0",
                               true,
                               Continue,
                               1,
                               "11111111",
                               "3 7 0 0 0 0 0 0",
                               1},
                      PageCase{"replacingByNineKeepsTen",
                               {click(2), type(2, "5"), click(1), type(1, "3"), type(1, "9")},
                               "5 5 0 0 0 0 0 0",
                               true,
                               Continue,
                               1,
                               "11111111",
                               "5 5 0 0 0 0 0 0",
                               1},
                      PageCase{"belowTenKeepsContinueOff",
                               {click(3), type(3, "4")},
                               "0 0 4 0 0 0 0 0",
                               false,
                               Arrows,
                               3,
                               "11111111",
                               "0 0 4 0 0 0 0 0",
                               3},
                      PageCase{"fractionCountsByWholePart",
                               {click(1), type(1, "2,5"), click(2), type(2, "8.9")},
                               "2 8 0 0 0 0 0 0",
                               true,
                               Continue,
                               2,
                               "11111111",
                               "2 8.9 0 0 0 0 0 0",
                               2},
                      PageCase{"garbageCountsAsZero",
                               {click(1), type(1, "abc"), click(2), type(2, "-3")},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               2,
                               "11111111",
                               "0 -3 0 0 0 0 0 0",
                               2},
                      PageCase{"strikingPointsRemovesThem",
                               {click(1), type(1, "4"), click(2), type(2, "6"), check(2)},
                               "4 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               3,
                               "10111111",
                               "4 0 0 0 0 0 0 0",
                               3},
                      PageCase{"lastActiveRowCannotBeStruck",
                               {check(1), check(2), check(3), check(4), check(5), check(6), check(7), check(8)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               8,
                               "00000001",
                               "0 0 0 0 0 0 0 0",
                               8},
                      PageCase{"restoredRowComesBackEmpty",
                               {click(5), type(5, "3"), check(5), check(5)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               6,
                               "11111111",
                               "0 0 0 0 0 0 0 0",
                               6},
                      PageCase{"upFromFirstActiveGoesToLastActive",
                               {check(1), check(8), focus(2), key(2, EntryKey::Up)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               7,
                               "01111110",
                               "0 0 0 0 0 0 0 0",
                               7},
                      PageCase{"downFromLastActiveGoesToFirstActive",
                               {check(1), check(8), focus(7), key(7, EntryKey::Down)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               2,
                               "01111110",
                               "0 0 0 0 0 0 0 0",
                               2},
                      PageCase{"downSkipsStruckRows",
                               {check(3), check(4), focus(2), key(2, EntryKey::Down)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               5,
                               "11001111",
                               "0 0 0 0 0 0 0 0",
                               5},
                      PageCase{"altDownStaysAltUpMoves",
                               {focus(4), key(4, EntryKey::Down, true), key(4, EntryKey::Up, true)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               3,
                               "11111111",
                               "0 0 0 0 0 0 0 0",
                               3},
                      PageCase{"strikingTheCurrentRowWrapsToTheFirst",
                               {focus(8), check(8)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               1,
                               "11111110",
                               "0 0 0 0 0 0 0 0",
                               1},
                      // The entry typed into is corrected even when another entry is current (a paste into an entry
                      // without the focus): the counted sum never exceeds the ten shown.
                      PageCase{"overflowInAnEntryThatIsNotCurrent",
                               {click(2), type(2, "8"), focus(1), type(3, "5")},
                               "0 8 2 0 0 0 0 0",
                               true,
                               Continue,
                               1,
                               "11111111",
                               "0 8 2 0 0 0 0 0",
                               1},
                      PageCase{"tabFocusMakesTheEntryCurrent",
                               {focus(4), key(4, EntryKey::Down)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               5,
                               "11111111",
                               "0 0 0 0 0 0 0 0",
                               5},
                      PageCase{"typingIntoAStruckRowIsRefused",
                               {check(4), type(4, "7")},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               1,
                               "11101111",
                               "0 0 0 0 0 0 0 0",
                               1},
                      // Leaving an entry redraws it as the whole number it counts; the points stay as they were.
                      PageCase{"leavingByDownRedrawsTheWholeNumber",
                               {type(1, "15"), key(1, EntryKey::Down)},
                               "10 0 0 0 0 0 0 0",
                               true,
                               Continue,
                               2,
                               "11111111",
                               "10 0 0 0 0 0 0 0",
                               2},
                      PageCase{"fractionsLeaveAsTheirWholeParts",
                               {type(1, "2,5"), key(1, EntryKey::Down), type(2, "2.5"), key(2, EntryKey::Down),
                                type(3, "5"), focusElsewhere()},
                               "2 2 5 0 0 0 0 0",
                               false,
                               Arrows,
                               3,
                               "11111111",
                               "2 2 5 0 0 0 0 0",
                               0},
                      PageCase{"leadingZerosAndATenthLeaveByUpAndTab",
                               {type(1, "0003"), key(1, EntryKey::Up), type(8, "0,7"), focus(3)},
                               "3 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               3,
                               "11111111",
                               "3 0 0 0 0 0 0 0",
                               3},
                      PageCase{"aLongTextLeavesAsTenByAClickElsewhere",
                               {type(1, "056,64"), click(4)},
                               "10 0 0 0 0 0 0 0",
                               true,
                               Continue,
                               4,
                               "11111111",
                               "10 0 0 0 0 0 0 0",
                               4},
                      // Striking the row whose entry has the focus hands the focus to the new current entry; striking
                      // any other row leaves the focus where it is.
                      PageCase{"strikingTheFocusedRowMovesTheFocusPastStruckRows",
                               {check(3), focus(2), check(2)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               4,
                               "10011111",
                               "0 0 0 0 0 0 0 0",
                               4},
                      PageCase{"strikingAnotherRowLeavesTheFocus",
                               {focus(3), check(5)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               3,
                               "11110111",
                               "0 0 0 0 0 0 0 0",
                               3},
                      PageCase{"strikingTheCurrentRowLeavesAFocusThatIsElsewhere",
                               {focus(3), focusElsewhere(), check(3)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               4,
                               "11011111",
                               "0 0 0 0 0 0 0 0",
                               0},
                      // The strike key acts as a click on the focused row's check image: its points go, the
                      // total follows, and the focus moves on to the new current entry.
                      PageCase{"strikeKeyTakesThePointsAndMovesTheFocusOn",
                               {click(1), type(1, "4"), click(2), type(2, "6"), key(2, Strike)},
                               "4 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               3,
                               "10111111",
                               "4 0 0 0 0 0 0 0",
                               3},
                      PageCase{"strikeKeySkipsStruckRowsAndWraps",
                               {check(1), check(2), focus(8), key(8, Strike)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               3,
                               "00111110",
                               "0 0 0 0 0 0 0 0",
                               3},
                      PageCase{"strikeKeyKeepsTheLastRowInPlay",
                               {check(1), check(2), check(3), check(4), check(5), check(6), check(7), focus(8),
                                type(8, "10"), key(8, Strike)},
                               "0 0 0 0 0 0 0 10",
                               true,
                               Continue,
                               8,
                               "00000001",
                               "0 0 0 0 0 0 0 10",
                               8},
                      // The restore key brings back the struck row nearest above the focused entry: right after a
                      // strike that is the row just struck. The restored row comes back empty, the focus stays.
                      PageCase{"restoreKeyTakesBackTheStrikeJustMade",
                               {click(5), type(5, "3"), key(5, Strike), key(6, Restore)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               6,
                               "11111111",
                               "0 0 0 0 0 0 0 0",
                               6},
                      PageCase{"restoreKeyBringsBackTheNearestStruckRowAbove",
                               {check(2), check(6), check(7), focus(8), key(8, Restore), key(8, Restore)},
                               "0 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               8,
                               "10111111",
                               "0 0 0 0 0 0 0 0",
                               8},
                      PageCase{"restoreKeyLooksRoundFromTheTop",
                               {check(7), focus(1), type(1, "2"), key(1, Restore)},
                               "2 0 0 0 0 0 0 0",
                               false,
                               Arrows,
                               1,
                               "11111111",
                               "2 0 0 0 0 0 0 0",
                               1},
                      PageCase{"restoreKeyWithEveryRowInPlayChangesNothing",
                               {focus(3), type(3, "10"), key(3, Restore)},
                               "0 0 10 0 0 0 0 0",
                               true,
                               Continue,
                               3,
                               "11111111",
                               "0 0 10 0 0 0 0 0",
                               3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TopicPageOverflow, correctsTheEntryOnceAndShowsItsNewText) {
    RecordingScreen screen;
    TopicPage page(screen);
    // No focus is reported back to the page in this test, so the current entry is set directly
    // before each input.
    page.setCurrentEntry(2);
    page.entryChanged(2, "7");
    // Drops the calls caused by the 7, so that just those of the overflowing input are counted.
    screen.takeCalls();
    page.setCurrentEntry(1);
    // 7 and 5 make 12, two more than allowed, so entry 1 is cut to the 3 that are left.
    page.entryChanged(1, "5");
    EXPECT_EQ(page.text(1), "3");
    EXPECT_EQ(screen.entryTexts[0], "3");
    const auto calls = screen.takeCalls();
    // The corrected text passes through the change rule again. That second pass must find nothing
    // to correct, or the entry would be written more than once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "showEntryText 1 3"), 1);
    // With 3 and 7 the ten points are complete, so the status that asks to press Continue must be
    // the last thing shown.
    EXPECT_EQ(calls.back(), "setStatus " + std::string(belbin::StatusPressContinue));
}

// The text is redrawn through the change rule like any text the program writes, and only when it is not
// the whole number already.
TEST(TopicPageLeaving, redrawsOnlyATextThatIsNotItsWholeNumber) {
    RecordingScreen screen;
    TopicPage page(screen);
    page.entryChanged(1, "7");
    // The fraction counts as its whole part 3, so together with the 7 the total is already ten
    // while the entry still shows \"3,9\".
    page.entryChanged(2, "3,9");
    screen.takeCalls();
    // \"7\" is already the whole number it counts as, so leaving the entry must not cause a single
    // call.
    page.entryLeft(1);
    EXPECT_TRUE(screen.takeCalls().empty());
    page.entryLeft(2);
    // The new text is drawn first, and the change rule then shows total, balance, Continue and
    // status again, although none of these values has changed.
    const std::vector<std::string> redrawn{"showEntryText 2 3", "showTotal 10", "showBalance 0", "setContinueEnabled 1",
                                           "setStatus " + std::string(belbin::StatusPressContinue)};
    EXPECT_EQ(screen.takeCalls(), redrawn);
    EXPECT_EQ(page.text(2), "3");
}

TEST(TopicPageCheckMarks, tagsCarryTheRowAndItsState) {
    RecordingScreen screen;
    TopicPage page(screen);
    page.resetChecks();
    page.checkClicked(3);
    // The tag is the row times ten plus the state: 30 is row 3 struck and 41 is row 4 ticked.
    EXPECT_EQ(page.checkTag(3), 30);
    EXPECT_EQ(page.checkTag(4), 41);
    // Brings back the struck row 3 as well, so its tag changes from 30 to 31.
    page.resetChecks();
    EXPECT_EQ(page.checkTag(3), 31);
    EXPECT_EQ(page.currentEntry(), 1) << "resetting the marks leaves the current entry alone";
}

TEST(TopicPageKeys, otherKeysAreNotConsumedAndShowTheSumBeforeTheKey) {
    RecordingScreen screen;
    TopicPage page(screen);
    page.entryChanged(1, "6");
    // A value that the page would never show. If it has gone after the key, the page must have
    // written the total again.
    screen.total = -1;
    // False leaves the key to the entry, which still has to insert the character. The sum shown at
    // this moment is therefore the one before the key changes the text.
    EXPECT_FALSE(page.entryKeyPressed(1, EntryKey::Other, false));
    EXPECT_EQ(screen.total, 6);
    EXPECT_EQ(screen.balance, 4);
    // The arrow moves to entry 2 and is used up, so the entry must not act on it as well. The next
    // key is therefore sent to row 2.
    EXPECT_TRUE(page.entryKeyPressed(1, EntryKey::Down, false));
    EXPECT_TRUE(page.entryKeyPressed(2, EntryKey::Up, true));
    // Alt with Down is left to others and moves nothing, while Alt with Up moves like Up alone.
    // The focus thus stays on entry 1, where the key before had put it.
    EXPECT_FALSE(page.entryKeyPressed(1, EntryKey::Down, true));
    EXPECT_EQ(screen.focusedEntry, 1);
}

// The entry must never act on the strike and restore keys itself (Ctrl+Delete deletes a word, Ctrl+Insert
// copies), whether or not the page changes anything.
TEST(TopicPageKeys, strikeAndRestoreKeysAreAlwaysConsumed) {
    RecordingScreen screen;
    TopicPage page(screen);
    // Lets the page follow the focus that it moves itself after a strike, as it would in the
    // window.
    screen.reportFocusTo(page);
    page.resetChecks();
    page.setCurrentEntry(1);
    // All rows are in play, so the key changes nothing, and it must be consumed all the same.
    EXPECT_TRUE(page.entryKeyPressed(1, EntryKey::RestoreStatement, false)) << "nothing to restore";
    // Strikes rows 1 to 7 from the top. Each strike moves the current entry to the next row, which
    // is the one the following pass sends its key to.
    for (int row = 1; row < questionnaire::StatementsPerTopic; ++row) {
        EXPECT_TRUE(page.entryKeyPressed(row, EntryKey::StrikeStatement, false));
    }
    // Row 8 is the last one in play, so the strike is refused, but the key is still used up.
    EXPECT_TRUE(page.entryKeyPressed(8, EntryKey::StrikeStatement, false)) << "the last row stays";
    EXPECT_EQ(page.activeCount(), 1);
}

TEST(TopicPageRows, outsideOneToEightStopTheProgram) {
    // The row check is an assertion. In a build without assertions the calls would not stop the
    // program, and the expected deaths could not happen.
    if (!AssertionsOn) {
        GTEST_SKIP();
    }
    RecordingScreen screen;
    TopicPage page(screen);
    // The values just below and just above the valid range, and a negative one.
    for (int row : {0, 9, -1}) {
        // A death test runs its statement in a child process, so the page in this process stays
        // unchanged and can be used again for the next call.
        EXPECT_DEATH(page.entryChanged(row, "1"), "") << row;
        EXPECT_DEATH(page.checkClicked(row), "") << row;
    }
}

} // namespace
