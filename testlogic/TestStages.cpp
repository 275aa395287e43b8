// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/TestStages.h"

#include "content/Questionnaire.h"

#include <array>

namespace belbin {

namespace {

// Where the pointer is put at the test start (over the page) and at the end (out of the way).
constexpr std::uint16_t StartPointerX = 500;
constexpr std::uint16_t StartPointerY = 250;

class NoJournal final : public TestJournal {
public:
    void testBegun(const TestBegun&) override {}
    void topicAnswered(const TopicAnswered&) override {}
    void testFinished(const TestFinished&) override {}
};

NoJournal noJournal;

} // namespace

TestStages::TestStages(TestScreen& screen, const RegionalFormat& format, const Clock& clock)
    : screen_(screen), format_(format), clock_(clock), page_(screen), journal_(&noJournal) {}

void TestStages::keyPressed(int key) {
    switch (state_.stage) {
    case Stage::StartPanel:
        if (key == KeyEnter) {
            aboutConfirmed();
        } else if (key == KeyEscape) {
            exitPressed();
        }
        break;
    case Stage::Identification:
        if (key == KeyEnter) {
            enterPressed();
        } else if (key == KeyEscape) {
            exitPressed();
        }
        break;
    case Stage::Running:
        if (key == KeyEnter && page_.continueEnabled()) {
            continuePressed();
        }
        break;
    case Stage::Result:
        break;
    }
}

std::string_view TestStages::refusal() const {
    if (kind_ != questionnaire::Perspective::Observer) {
        return {};
    }
    if (journal_ == &noJournal) {
        return ObserverNeedsJournal;
    }
    return journal_->keepsObserverTests() ? std::string_view{} : JournalKeepsNoObservers;
}

void TestStages::journalSettled() {
    if (const std::string_view reason = refusal(); !reason.empty()) {
        screen_.refuseSession(reason);
    }
}

// Every way into the identification comes here (Enter on the start panel, the About box's OK), so that a run
// that cannot keep its tests never shows the fields.
void TestStages::aboutConfirmed() {
    if (const std::string_view reason = refusal(); !reason.empty()) {
        screen_.refuseSession(reason);
        return;
    }
    screen_.showIdentificationFields();
    enterPressed();
}

// The fields are read as lines without blanks at their ends: a field of blanks alone is empty. The first empty
// field takes the focus, and the identification's status line says what is missing.
void TestStages::enterPressed() {
    if (!state_.identMode) {
        enterIdentification();
        return;
    }
    const Identification subject = identification();
    if (offerAnonymity(subject)) {
        return;
    }
    screen_.showIdentificationStatus(missingFieldStatus(subject.missing));
    switch (subject.missing) {
    case MissingField::None:
        startTest(subject);
        break;
    case MissingField::Code:
    case MissingField::CodeAndSurname:
    case MissingField::AssessedCode:
        screen_.focusCodeField();
        break;
    case MissingField::Surname:
        screen_.focusSurnameField();
        break;
    }
}

void TestStages::exitPressed() {
    screen_.closeWindow();
}

void TestStages::continuePressed() {
    // Only a complete allocation of a running test goes on; the button is disabled otherwise.
    if (state_.stage != Stage::Running || !page_.continueEnabled()) {
        return;
    }
    nextTopic();
}

void TestStages::enterIdentification() {
    screen_.activateKeyboardLayout(RussianLayout);
    state_.identMode = true;
    screen_.clearIdentificationFields();
    state_.stage = Stage::Identification;
    screen_.focusCodeField();
    anonymityOffered_ = false;
    if (kind_ == questionnaire::Perspective::Observer) {
        screen_.setIdentificationCaptions(AssessedCodeCaption, ObserverCodeCaption);
        screen_.showIdentificationStatus(StatusObserverCodeOptional);
    } else {
        screen_.setIdentificationCaptions(CodeCaption, SurnameCaption);
    }
}

bool TestStages::offerAnonymity(const Identification& subject) {
    if (kind_ != questionnaire::Perspective::Observer || subject.missing != MissingField::None ||
        !subject.code.empty() || anonymityOffered_) {
        return false;
    }
    anonymityOffered_ = true;
    screen_.showIdentificationStatus(StatusAnonymousObserver);
    screen_.focusSurnameField();
    return true;
}

Identification TestStages::identification() const {
    return readIdentification(screen_.codeText(), screen_.surnameText(), kind_);
}

void TestStages::startTest(const Identification& subject) {
    // The test before ended on its closing screen (the result, or an observer's thanks).
    const bool fromResult = state_.topicIndex == questionnaire::TopicCount;
    const Date today = clock_.today();
    testDate_ = format_.shortDate(today);
    const TimeOfDay recordedStart = clock_.timeOfDay();
    state_.testRecord.beginRecord(format_, today, recordedStart, subject.code, subject.surname);
    journal_->testBegun({today, recordedStart, testDate_, format_.longTime(recordedStart), subject.code,
                         subject.surname, kind_, subject.assessedCode});
    if (fromResult) {
        screen_.showTopicPage();
    }
    state_.topicIndex = 0;
    screen_.setTopicHeading(questionnaire::topicTitle(1, kind_));
    page_.clearTotals();
    screen_.hidePointerOverInstruction();
    state_.roleScores = {};
    screen_.setStatus(StatusUseMouseOrArrows);
    screen_.buildRows();
    page_.clearEntries();
    showStatementsOf(1);
    page_.resetChecks();
    screen_.movePointerTo(StartPointerX, StartPointerY);
    state_.stage = Stage::Running;
    state_.startTime = clock_.timeOfDay();
    screen_.bringTestPanelToFront();
    page_.setCurrentEntry(1);
}

void TestStages::nextTopic() {
    const int answered = state_.topicIndex;
    state_.topicIndex = answered + 1;
    scoreTopic(state_.roleScores, answered + 1, page_.values());
    journal_->topicAnswered({answered + 1, page_.values(), page_.struckRows()});
    if (state_.topicIndex < questionnaire::TopicCount) {
        prepareTopic(state_.topicIndex + 1);
    } else {
        finish();
    }
}

void TestStages::prepareTopic(int topic) {
    showStatementsOf(topic);
    screen_.setTopicHeading(questionnaire::topicTitle(topic, kind_));
    page_.disableContinue();
    page_.clearEntries();
    screen_.setStatus(StatusNextTopic);
    page_.resetChecks();
    page_.setCurrentEntry(1);
    page_.selectCurrentEntryText();
}

void TestStages::finish() {
    screen_.playFinishSound();
    state_.stage = Stage::Result;
    screen_.movePointerTo(0, 0);
    const TimeOfDay end = clock_.timeOfDay();
    state_.testRecord.appendEndLines(format_, state_.startTime, end);
    journal_->testFinished({end, format_.longTime(end), durationMinutes(state_.startTime, end), state_.roleScores});
    // The profile of the person assessed is not for the observer's eyes: the journal alone keeps it. The next
    // observer begins with empty fields, never with the codes of the one before.
    if (kind_ == questionnaire::Perspective::Observer) {
        screen_.showThanks();
        screen_.clearIdentificationFields();
        state_.identMode = false;
        return;
    }
    const Identification subject = identification();
    screen_.showResult(state_.roleScores, resultTitle(subject.code, subject.surname, testDate_));
    state_.testRecord.appendResult(state_.roleScores);
}

void TestStages::showStatementsOf(int topic) {
    std::array<std::string_view, questionnaire::StatementsPerTopic> statements{};
    for (int position = 1; position <= questionnaire::StatementsPerTopic; ++position) {
        statements[static_cast<std::size_t>(position - 1)] = questionnaire::statement(topic, position, kind_);
    }
    screen_.showStatements(statements);
}

} // namespace belbin
