// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/Questionnaire.h"
#include "testlogic/PageView.h"
#include "testlogic/TopicPage.h"

#include <array>
#include <string>
#include <string_view>

namespace belbin::web {

// The keys of a browser's KeyboardEvent.key that the page decides on, read as the station reads its keys:
// Up and Down move, Ctrl+Delete strikes, Ctrl+Insert restores.
EntryKey entryKeyOf(std::string_view key, bool control);

// One topic page in a browser: the station's page rules over a view that only remembers what to show, so that
// the page script asks after every event and draws it. A focus or a selection the rules ask for is kept until
// the script takes it.
class BrowserTopicPage : private PageView {
public:
    explicit BrowserTopicPage(questionnaire::Perspective perspective);

    // Topic 1..7 with every entry 0, every statement in play and entry 1 current, as the station begins a topic.
    void startTopic(int topic);

    void typed(int row, std::string_view text) { page_.entryChanged(row, text); }
    void clicked(int row) { page_.entryClicked(row); }
    void focused(int row) { page_.entryFocused(row); }
    void left(int row) { page_.entryLeft(row); }
    // True when the page consumes the key (the browser must then not act on it).
    bool keyPressed(int row, std::string_view key, bool control, bool alt);
    void checkClicked(int row) { page_.checkClicked(row); }

    int topic() const { return topic_; }
    std::string_view heading() const;
    std::string_view statementText(int row) const;
    const std::string& entryText(int row) const { return page_.text(row); }
    bool isActive(int row) const { return page_.isActive(row); }
    int total() const { return shownTotal_; }
    int balance() const { return shownBalance_; }
    bool continueAllowed() const { return continueEnabled_; }
    int currentEntry() const { return page_.currentEntry(); }
    const std::string& status() const { return status_; }
    questionnaire::TopicPoints points() const { return page_.values(); }
    questionnaire::StruckRows struckRows() const { return page_.struckRows(); }
    // The row whose entry is to take the focus, or to have its whole text selected; 0 when none. Taking clears it.
    int takeFocusRequest();
    int takeSelectRequest();

private:
    void showEntryText(int row, const std::string& text) override;
    void showTotal(int total) override;
    void showBalance(int balance) override;
    void setContinueEnabled(bool enabled) override;
    void setRowShown(int row, bool shown) override;
    void showCheckMark(int row, bool ticked) override;
    void focusEntry(int row) override;
    void selectEntryText(int row) override;
    void setStatus(std::string_view text) override;

    questionnaire::Perspective perspective_;
    TopicPage page_;
    int topic_ = 1;
    int shownTotal_ = 0;
    int shownBalance_ = MaxPoints;
    bool continueEnabled_ = false;
    std::string status_;
    int focusRequest_ = 0;
    int selectRequest_ = 0;
};

} // namespace belbin::web
