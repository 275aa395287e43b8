// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/wasm/BrowserTopicPage.h"

#include <utility>

namespace belbin::web {

EntryKey entryKeyOf(std::string_view key, bool control) {
    if (key == "ArrowUp") {
        return EntryKey::Up;
    }
    if (key == "ArrowDown") {
        return EntryKey::Down;
    }
    if (control && key == "Delete") {
        return EntryKey::StrikeStatement;
    }
    if (control && key == "Insert") {
        return EntryKey::RestoreStatement;
    }
    return EntryKey::Other;
}

BrowserTopicPage::BrowserTopicPage(questionnaire::Perspective perspective)
    : perspective_(perspective), page_(*this), status_(StatusUseMouseOrArrows) {}

// The station's order at a topic's start: the totals and Continue first, then the entries, then the checks.
void BrowserTopicPage::startTopic(int topic) {
    topic_ = topic;
    page_.clearTotals();
    page_.clearEntries();
    page_.resetChecks();
    status_ = topic == 1 ? StatusUseMouseOrArrows : StatusNextTopic;
    page_.setCurrentEntry(1);
    page_.selectCurrentEntryText();
}

bool BrowserTopicPage::keyPressed(int row, std::string_view key, bool control, bool alt) {
    return page_.entryKeyPressed(row, entryKeyOf(key, control), alt);
}

std::string_view BrowserTopicPage::heading() const {
    return questionnaire::topicTitle(topic_, perspective_);
}

std::string_view BrowserTopicPage::statementText(int row) const {
    return questionnaire::statement(topic_, row, perspective_);
}

int BrowserTopicPage::takeFocusRequest() {
    return std::exchange(focusRequest_, 0);
}

int BrowserTopicPage::takeSelectRequest() {
    return std::exchange(selectRequest_, 0);
}

// The page keeps every entry's text itself; the script draws it from there.
void BrowserTopicPage::showEntryText(int, const std::string&) {}

void BrowserTopicPage::showTotal(int total) {
    shownTotal_ = total;
}

void BrowserTopicPage::showBalance(int balance) {
    shownBalance_ = balance;
}

void BrowserTopicPage::setContinueEnabled(bool enabled) {
    continueEnabled_ = enabled;
}

// A row's state is the page's own (isActive); the script draws the check and hides the entry from it.
void BrowserTopicPage::setRowShown(int, bool) {}

void BrowserTopicPage::showCheckMark(int, bool) {}

void BrowserTopicPage::focusEntry(int row) {
    focusRequest_ = row;
}

void BrowserTopicPage::selectEntryText(int row) {
    selectRequest_ = row;
}

void BrowserTopicPage::setStatus(std::string_view text) {
    status_ = text;
}

} // namespace belbin::web
