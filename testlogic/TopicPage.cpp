// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/TopicPage.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace belbin {

namespace {

// The rows' numbers come from the page's own controls: any other is a mistake of the program.
std::size_t rowIndex(int number) {
    assert(number >= 1 && number <= questionnaire::StatementsPerTopic);
    return static_cast<std::size_t>(number - 1);
}

} // namespace

TopicPage::TopicPage(PageView& view) : view_(view) {}

TopicPage::Row& TopicPage::row(int number) {
    return rows_[rowIndex(number)];
}

const TopicPage::Row& TopicPage::row(int number) const {
    return rows_[rowIndex(number)];
}

void TopicPage::entryChanged(int rowNumber, std::string_view text) {
    Row& changed = row(rowNumber);
    if (changed.text == text) {
        return;
    }
    if (!changed.active) {
        // A struck row shows no entry and never holds points: put its text back.
        view_.showEntryText(rowNumber, changed.text);
        return;
    }
    changed.text = text;
    applyChangeRule(rowNumber);
}

// The entry that was changed keeps only what the other seven leave of the ten points. Writing it
// changes its text and so runs the rule once more; that inner run sees exactly ten and shows the same.
void TopicPage::applyChangeRule(int changedRow) {
    const int total = sum();
    if (total > MaxPoints) {
        writeEntry(changedRow, MaxPoints - (total - value(changedRow)));
    }
    showTotal(sum());
    setContinue(shownTotal_ == MaxPoints);
    view_.setStatus(continueEnabled_ ? StatusPressContinue : StatusUseMouseOrArrows);
}

void TopicPage::entryClicked(int rowNumber) {
    row(rowNumber);
    currentEntry_ = rowNumber;
    view_.selectEntryText(rowNumber);
}

void TopicPage::entryFocused(int rowNumber) {
    row(rowNumber);
    currentEntry_ = rowNumber;
    focusedEntry_ = rowNumber;
}

// Once left, an entry shows the whole number it counts. The redraw never changes the points: the text
// written for a value reads back as that value.
void TopicPage::entryLeft(int rowNumber) {
    if (focusedEntry_ == rowNumber) {
        focusedEntry_ = 0;
    }
    if (row(rowNumber).active) {
        writeEntry(rowNumber, value(rowNumber));
    }
}

bool TopicPage::entryKeyPressed(int rowNumber, EntryKey key, bool alt) {
    row(rowNumber);
    if (key == EntryKey::StrikeStatement) {
        checkClicked(rowNumber);
        return true;
    }
    if (key == EntryKey::RestoreStatement) {
        if (const int struck = nearestStruckRowAbove(rowNumber); struck != 0) {
            checkClicked(struck);
        }
        return true;
    }
    const int before = sum();
    bool consumed = false;
    if ((key == EntryKey::Down && !alt) || key == EntryKey::Up) {
        currentEntry_ = nextActiveRow(currentEntry_, key == EntryKey::Down ? 1 : -1);
        focusEntry(currentEntry_);
        consumed = true;
    }
    showTotal(before);
    return consumed;
}

void TopicPage::checkClicked(int rowNumber) {
    if (!row(rowNumber).active) {
        restore(rowNumber);
    } else if (activeCount() >= 2) {
        strike(rowNumber);
    }
}

void TopicPage::strike(int rowNumber) {
    row(rowNumber).active = false;
    view_.showCheckMark(rowNumber, false);
    if (rowNumber == currentEntry_) {
        currentEntry_ = nextActiveRow(rowNumber, 1);
    }
    // Before the entry is hidden, or the window would pass its focus to whatever control comes next.
    if (rowNumber == focusedEntry_) {
        focusEntry(currentEntry_);
    }
    view_.setRowShown(rowNumber, false);
    writeEntry(rowNumber, 0);
    showTotal(sum());
    setContinue(shownTotal_ == MaxPoints);
}

void TopicPage::restore(int rowNumber) {
    row(rowNumber).active = true;
    view_.showCheckMark(rowNumber, true);
    view_.setRowShown(rowNumber, true);
}

void TopicPage::resetChecks() {
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        restore(r);
    }
}

void TopicPage::setEntryValue(int rowNumber, int value) {
    writeEntry(rowNumber, value);
}

void TopicPage::clearEntries() {
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        writeEntry(r, 0);
    }
}

void TopicPage::clearTotals() {
    showTotal(0);
    setContinue(false);
}

void TopicPage::disableContinue() {
    setContinue(false);
}

// The current entry also takes the keyboard focus, so that what the subject types always goes to it.
void TopicPage::setCurrentEntry(int rowNumber) {
    row(rowNumber);
    currentEntry_ = rowNumber;
    focusEntry(rowNumber);
}

void TopicPage::selectCurrentEntryText() {
    view_.selectEntryText(currentEntry_);
}

void TopicPage::writeEntry(int rowNumber, int value) {
    Row& written = row(rowNumber);
    const std::string text = entryText(std::clamp(value, 0, MaxPoints));
    if (written.text == text) {
        return;
    }
    written.text = text;
    view_.showEntryText(rowNumber, text);
    applyChangeRule(rowNumber);
}

void TopicPage::focusEntry(int rowNumber) {
    view_.focusEntry(rowNumber);
    focusedEntry_ = rowNumber;
}

void TopicPage::showTotal(int total) {
    shownTotal_ = std::clamp(total, 0, MaxPoints);
    view_.showTotal(shownTotal_);
    view_.showBalance(MaxPoints - shownTotal_);
}

void TopicPage::setContinue(bool enabled) {
    continueEnabled_ = enabled;
    view_.setContinueEnabled(enabled);
}

int TopicPage::nextActiveRow(int from, int step) const {
    int candidate = from;
    for (int i = 0; i < questionnaire::StatementsPerTopic; ++i) {
        candidate = (candidate - 1 + step + questionnaire::StatementsPerTopic) % questionnaire::StatementsPerTopic + 1;
        if (rows_[static_cast<std::size_t>(candidate - 1)].active) {
            return candidate;
        }
    }
    return from;
}

// Upwards and round from the bottom, as Up moves; 0 when every row is in play.
int TopicPage::nearestStruckRowAbove(int from) const {
    int candidate = from;
    for (int i = 1; i < questionnaire::StatementsPerTopic; ++i) {
        candidate = (candidate - 2 + questionnaire::StatementsPerTopic) % questionnaire::StatementsPerTopic + 1;
        if (!rows_[static_cast<std::size_t>(candidate - 1)].active) {
            return candidate;
        }
    }
    return 0;
}

int TopicPage::value(int rowNumber) const {
    return readEntryValue(row(rowNumber).text);
}

questionnaire::TopicPoints TopicPage::values() const {
    questionnaire::TopicPoints result{};
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        result[static_cast<std::size_t>(r - 1)] = value(r);
    }
    return result;
}

questionnaire::StruckRows TopicPage::struckRows() const {
    questionnaire::StruckRows struck{};
    for (int r = 1; r <= questionnaire::StatementsPerTopic; ++r) {
        struck[static_cast<std::size_t>(r - 1)] = !isActive(r);
    }
    return struck;
}

int TopicPage::sum() const {
    int total = 0;
    for (int v : values()) {
        total += v;
    }
    return total;
}

const std::string& TopicPage::text(int rowNumber) const {
    return row(rowNumber).text;
}

bool TopicPage::isActive(int rowNumber) const {
    return row(rowNumber).active;
}

int TopicPage::activeCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.active; }));
}

int TopicPage::checkTag(int rowNumber) const {
    return 10 * rowNumber + (isActive(rowNumber) ? 1 : 0);
}

} // namespace belbin
