// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A fake of the main window for the tests of the test logic: it records every call in order as a short
// text ("showTotal 3") and keeps what a person would see (entry texts, totals, rows, focus, status,
// the two identification fields). Told the page, it also reports the moves of the keyboard focus to it,
// as the window does.

#include "testlogic/EntryValue.h"
#include "testlogic/RegionalFormat.h"
#include "testlogic/TestScreen.h"
#include "testlogic/TopicPage.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace belbin::testing {

class RecordingScreen : public TestScreen {
public:
    std::vector<std::string> calls;
    std::array<std::string, questionnaire::StatementsPerTopic> entryTexts{};
    questionnaire::StruckRows rowShown{};
    questionnaire::StruckRows ticked{};
    int total = -1;
    int balance = -1;
    bool continueEnabled = false;
    int focusedEntry = 0;
    std::string status;
    std::string identificationStatus;
    std::string code;
    std::string surname;
    std::string heading;
    bool closed = false;
    bool identificationShown = false;
    bool resultShown = false;
    bool thanksShown = false;
    std::string refusal;
    questionnaire::RoleScores resultScores{};
    // The entries that lost the keyboard focus, in order.
    std::vector<int> entriesLeft;

    // The entries show 0 before anything is written into them.
    RecordingScreen() { entryTexts.fill(entryText(0)); }

    // From now on every move of the focus between the controls is reported to the page as the window
    // reports it: first the entry that loses it, then the entry that receives it.
    void reportFocusTo(TopicPage& page) { focusPage_ = &page; }

    // The focus goes to an entry (a click, Tab, or the page's own move) or, for row 0, to a control that
    // is no entry. Moving it to where it is changes nothing.
    void moveFocus(int row) {
        if (row == focusedEntry) {
            return;
        }
        const int left = focusedEntry;
        focusedEntry = row;
        if (left != 0) {
            entriesLeft.push_back(left);
            if (focusPage_) {
                focusPage_->entryLeft(left);
            }
        }
        if (row != 0 && focusPage_) {
            focusPage_->entryFocused(row);
        }
    }

    void showEntryText(int row, const std::string& text) override {
        entryTexts[index(row)] = text;
        record("showEntryText " + std::to_string(row) + " " + text);
    }
    void showTotal(int value) override {
        total = value;
        record("showTotal " + std::to_string(value));
    }
    void showBalance(int value) override {
        balance = value;
        record("showBalance " + std::to_string(value));
    }
    void setContinueEnabled(bool enabled) override {
        continueEnabled = enabled;
        record(std::string("setContinueEnabled ") + (enabled ? "1" : "0"));
    }
    void setRowShown(int row, bool shown) override {
        rowShown[index(row)] = shown;
        record("setRowShown " + std::to_string(row) + (shown ? " 1" : " 0"));
    }
    void showCheckMark(int row, bool tick) override {
        ticked[index(row)] = tick;
        record("showCheckMark " + std::to_string(row) + (tick ? " 1" : " 0"));
    }
    void focusEntry(int row) override {
        record("focusEntry " + std::to_string(row));
        moveFocus(row);
    }
    void selectEntryText(int row) override { record("selectEntryText " + std::to_string(row)); }
    void setStatus(std::string_view text) override {
        status = text;
        record("setStatus " + status);
    }

    void showIdentificationFields() override {
        identificationShown = true;
        record("showIdentificationFields");
    }
    void setIdentificationCaptions(std::string_view codeCaption, std::string_view surnameCaption) override {
        record("setIdentificationCaptions " + std::string(codeCaption) + " | " + std::string(surnameCaption));
    }
    void clearIdentificationFields() override {
        code.clear();
        surname.clear();
        record("clearIdentificationFields");
    }
    void focusCodeField() override {
        record("focusCodeField");
        moveFocus(0);
    }
    void focusSurnameField() override {
        record("focusSurnameField");
        moveFocus(0);
    }
    void showIdentificationStatus(std::string_view text) override {
        identificationStatus = text;
        record("showIdentificationStatus " + identificationStatus);
    }
    std::string codeText() const override { return code; }
    std::string surnameText() const override { return surname; }
    void activateKeyboardLayout(std::string_view layoutId) override {
        record("activateKeyboardLayout " + std::string(layoutId));
    }
    void setTopicHeading(std::string_view text) override {
        heading = text;
        record("setTopicHeading " + heading);
    }
    void hidePointerOverInstruction() override { record("hidePointerOverInstruction"); }
    void buildRows() override { record("buildRows"); }
    void showStatements(std::span<const std::string_view, questionnaire::StatementsPerTopic> statements) override {
        record("showStatements " + std::string(statements[0]));
    }
    void movePointerTo(std::uint16_t x, std::uint16_t y) override {
        record("movePointerTo " + std::to_string(x) + " " + std::to_string(y));
    }
    void bringTestPanelToFront() override { record("bringTestPanelToFront"); }
    void showTopicPage() override {
        resultShown = false;
        thanksShown = false;
        record("showTopicPage");
    }
    void playFinishSound() override { record("playFinishSound"); }
    void showResult(const questionnaire::RoleScores& scores, const TitleLine& title) override {
        resultShown = true;
        resultScores = scores;
        std::string text = "showResult";
        for (int s : scores) {
            text += " " + std::to_string(s);
        }
        record(text + " | " + lineText(title));
    }
    void showThanks() override {
        thanksShown = true;
        record("showThanks");
    }
    void refuseSession(std::string_view reason) override {
        refusal = reason;
        record("refuseSession " + refusal);
    }
    void closeWindow() override {
        closed = true;
        record("closeWindow");
    }

    // The calls recorded since the last take, and a fresh start for the next ones.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

private:
    static std::size_t index(int row) { return static_cast<std::size_t>(row - 1); }
    void record(std::string call) { calls.push_back(std::move(call)); }

    TopicPage* focusPage_ = nullptr;
};

// Russian regional settings: dd.MM.yyyy, HH:mm:ss, decimal comma.
class RussianFormat : public RegionalFormat {
public:
    std::string shortDate(Date date) const override {
        char text[32];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
        return text;
    }
    std::string longTime(TimeOfDay time) const override {
        char text[32];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{time.hour}, unsigned{time.minute},
                      unsigned{time.second});
        return text;
    }
    std::string decimalSeparator() const override { return ","; }
};

// A clock that says what the test sets.
class FixedClock : public Clock {
public:
    Date date{2026, 12, 22};
    TimeOfDay time{10, 0, 0, 0};
    Date today() const override { return date; }
    TimeOfDay timeOfDay() const override { return time; }
};

} // namespace belbin::testing
