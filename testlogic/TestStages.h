// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testlogic/Identification.h"
#include "testlogic/RegionalFormat.h"
#include "testlogic/Scoring.h"
#include "testlogic/TestJournal.h"
#include "testlogic/TestRecord.h"
#include "testlogic/TestScreen.h"
#include "testlogic/TopicPage.h"

namespace belbin {

// How the pieces fit: the main window owns one TestStages for the run and forwards its events here
// (keys from its key preview, the buttons, the About box's OK). TestStages decides, keeps the TestState
// and tells the window what to show through TestScreen; inside a topic the TopicPage keeps the rules of
// the points; scoring and the record lines are plain functions and the TestRecord.

inline constexpr int KeyEnter = 13;
inline constexpr int KeyEscape = 27;

enum class Stage { StartPanel = 0, Identification = 1, Running = 2, Result = 4 };

inline constexpr std::string_view StatusObserverCodeOptional =
    "Код наблюдателя можно не вводить: тогда оценка останется анонимной.";
inline constexpr std::string_view StatusAnonymousObserver =
    "Код наблюдателя не введён: введите его или нажмите Enter ещё раз, тогда оценка останется анонимной.";
inline constexpr std::string_view ObserverNeedsJournal =
    "Для оценки наблюдателя нужен журнал результатов. Станция к журналу не подключена: попросите проводящего "
    "тестирование подключить её к журналу и запустите программу снова.";
inline constexpr std::string_view JournalKeepsNoObservers =
    "Этот журнал результатов пока не может хранить оценки наблюдателей. Обратитесь к проводящему тестирование: "
    "журнал нужно обновить, до тех пор оценка наблюдателя на этой станции невозможна.";

struct TestState {
    Stage stage = Stage::StartPanel;
    bool identMode = false;
    int topicIndex = 0; // topics already answered; the page shows topic topicIndex + 1
    questionnaire::RoleScores roleScores{};
    TimeOfDay startTime{};
    TestRecord testRecord;
};

class TestStages {
public:
    TestStages(TestScreen& screen, const RegionalFormat& format, const Clock& clock);

    // Where each step of a test is reported from now on; by default nothing is kept.
    void reportTo(TestJournal& journal) { journal_ = &journal; }
    // Whose view the tests of this run give; a self test unless set before the first test.
    void setSessionKind(questionnaire::Perspective kind) { kind_ = kind; }
    questionnaire::Perspective sessionKind() const { return kind_; }
    // Why no test of this run can start yet, empty when one can: an observer's assessment is only ever kept
    // in a journal that can keep it as one.
    std::string_view refusal() const;
    // Called once the journal has been looked for: says at once on the start panel when no test can start.
    void journalSettled();

    void keyPressed(int key);
    // Shows the identification fields and the two buttons, then runs enterPressed; also the About box's OK.
    void aboutConfirmed();
    void enterPressed();
    void exitPressed();
    void continuePressed();

    const TestState& state() const { return state_; }
    TopicPage& page() { return page_; }
    const TopicPage& page() const { return page_; }

private:
    void enterIdentification();
    // An observer's Enter on the first field would start an anonymous assessment before the own code is typed:
    // the first Enter without it goes to the observer's field, and only the next one starts.
    bool offerAnonymity(const Identification& subject);
    // The two fields as the test uses them.
    Identification identification() const;
    void startTest(const Identification& subject);
    void nextTopic();
    void prepareTopic(int topic);
    void finish();
    void showStatementsOf(int topic);

    TestScreen& screen_;
    const RegionalFormat& format_;
    const Clock& clock_;
    TestState state_;
    TopicPage page_;
    TestJournal* journal_;
    questionnaire::Perspective kind_ = questionnaire::Perspective::Self;
    // An observer without a code has been told that a second Enter keeps the assessment anonymous.
    bool anonymityOffered_ = false;
    std::string testDate_;
};

} // namespace belbin
