// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testlogic/EntryValue.h"
#include "testlogic/PageView.h"
#include "testlogic/Scoring.h"

#include <array>
#include <string>
#include <string_view>

namespace belbin {

inline constexpr std::string_view StatusUseMouseOrArrows =
    "Для распределения баллов используйте \"мышь\" или \"стрелки\" на клавиатуре.";
inline constexpr std::string_view StatusPressContinue = "Для перехода к следующей теме нажмите кнопку Продолжение.";
inline constexpr std::string_view StatusNextTopic =
    "Для распределения 10 баллов используйте соответствующие квадраты утверждений.";

// The keys of a point entry that the page decides on. StrikeStatement (Ctrl+Delete) strikes the statement of the
// focused entry; RestoreStatement (Ctrl+Insert) brings back the struck statement nearest above it, so that
// right after a strike it takes that strike back. Both follow the rules of a click on the row's check image.
enum class EntryKey { Up, Down, StrikeStatement, RestoreStatement, Other };

// The rules of one topic page: eight entries whose points must add up to exactly ten, rows that can be
// struck out and restored, the current entry, the shown total and balance, the Continue state and the
// status line. The page keeps every entry's text; the view reports what the subject types and shows
// what the page decides.
//
// Invariant after every event: the shown total equals the sum of the entries (the points that scoring
// will read), it never exceeds 10, and the balance is 10 minus the total. When typing would push the sum
// past 10, the entry that was typed into keeps only what is left. While the subject types, an entry keeps
// the text as typed; once it loses the focus it shows the whole number it counts. Striking the row whose
// entry has the focus hands the focus to the entry that becomes current, so that the keys stay on the page.
// The strike and restore keys of an entry act as a click on a check image does.
class TopicPage {
public:
    explicit TopicPage(PageView& view);

    // Events of the subject.
    void entryChanged(int row, std::string_view text); // the text of an entry changed
    void entryClicked(int row);
    void entryFocused(int row); // the entry received the keyboard focus (click, Tab or arrow)
    void entryLeft(int row);    // the entry lost the keyboard focus to another control of the window
    bool entryKeyPressed(int row, EntryKey key, bool alt); // true when the key is consumed
    void checkClicked(int row);

    // Operations of the test stages.
    void resetChecks();
    void setEntryValue(int row, int value);
    void clearEntries();
    void clearTotals(); // total 0, balance 10, Continue disabled
    void disableContinue();
    void setCurrentEntry(int row);
    void selectCurrentEntryText();

    int value(int row) const;
    questionnaire::TopicPoints values() const;
    questionnaire::StruckRows struckRows() const;
    int sum() const;
    const std::string& text(int row) const;
    bool isActive(int row) const;
    int activeCount() const;
    // 10 x row + 1 for a row in play, 10 x row for a struck one.
    int checkTag(int row) const;
    int currentEntry() const { return currentEntry_; }
    int shownTotal() const { return shownTotal_; }
    int shownBalance() const { return MaxPoints - shownTotal_; }
    bool continueEnabled() const { return continueEnabled_; }

private:
    struct Row {
        std::string text = "0";
        bool active = true;
    };

    Row& row(int number);
    const Row& row(int number) const;
    void applyChangeRule(int changedRow);
    void showTotal(int total);
    void setContinue(bool enabled);
    void writeEntry(int rowNumber, int value);
    void focusEntry(int rowNumber);
    int nextActiveRow(int from, int step) const;
    int nearestStruckRowAbove(int from) const;
    void strike(int rowNumber);
    void restore(int rowNumber);

    PageView& view_;
    std::array<Row, questionnaire::StatementsPerTopic> rows_{};
    int currentEntry_ = 1;
    int focusedEntry_ = 0; // the entry with the keyboard focus, 0 while another control has it
    int shownTotal_ = 0;
    bool continueEnabled_ = false;
};

} // namespace belbin
