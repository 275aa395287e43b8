// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testlogic/PageView.h"
#include "testlogic/Scoring.h"
#include "testlogic/TestRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace belbin {

// Windows keyboard layout identifiers; the desktop layer maps them to what its platform has.
inline constexpr std::string_view UsEnglishLayout = "00000409";
inline constexpr std::string_view RussianLayout = "00000419";

inline constexpr std::string_view CodeCaption = "Введите код обследуемого";
inline constexpr std::string_view SurnameCaption = "Введите Фамилию И.О. обследуемого";
inline constexpr std::string_view AssessedCodeCaption = "Код оцениваемого";
inline constexpr std::string_view ObserverCodeCaption = "Код наблюдателя";

// Everything the test stages do to the screen and the desktop. The main window implements it; tests
// record the calls in order.
class TestScreen : public PageView {
public:
    // The two identification group boxes and the buttons Enter and Esc.
    virtual void showIdentificationFields() = 0;
    virtual void setIdentificationCaptions(std::string_view codeCaption, std::string_view surnameCaption) = 0;
    virtual void clearIdentificationFields() = 0;
    virtual void focusCodeField() = 0;
    virtual void focusSurnameField() = 0;
    // The line under the identification fields; an empty text clears it.
    virtual void showIdentificationStatus(std::string_view text) = 0;
    virtual std::string codeText() const = 0;
    virtual std::string surnameText() const = 0;
    virtual void activateKeyboardLayout(std::string_view layoutId) = 0;

    virtual void setTopicHeading(std::string_view heading) = 0;
    virtual void hidePointerOverInstruction() = 0;
    // Creates the eight rows of the topic page when they do not exist yet.
    virtual void buildRows() = 0;
    virtual void showStatements(std::span<const std::string_view, questionnaire::StatementsPerTopic> statements) = 0;
    virtual void movePointerTo(std::uint16_t x, std::uint16_t y) = 0;
    virtual void bringTestPanelToFront() = 0;
    // Takes the result away and brings back the whole topic page, for a test started again from the result.
    virtual void showTopicPage() = 0;

    virtual void playFinishSound() = 0;
    // Hides the topic page and shows the chart of the totals under the given title line.
    virtual void showResult(const questionnaire::RoleScores& scores, const TitleLine& title) = 0;
    // Hides the topic page and shows an observer's closing screen: thanks, without the chart or any total.
    virtual void showThanks() = 0;
    // Why no test can start: said on the start panel, whose identification fields stay hidden.
    virtual void refuseSession(std::string_view reason) = 0;
    virtual void closeWindow() = 0;
};

} // namespace belbin
