// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/TestStages.h"
#include "content/Questionnaire.h"
#include "tests/testlogic/RecordingJournal.h"
#include "tests/testlogic/RecordingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

using belbin::KeyEnter;
using belbin::KeyEscape;
using belbin::Stage;
using belbin::TestStages;
using belbin::testing::FixedClock;
using belbin::testing::RecordingJournal;
using belbin::testing::RecordingScreen;
using belbin::testing::RussianFormat;

// Drives TestStages from the start panel through identification and the seven topics to the
// result, and checks what it does to the screen, the text record and the journal. Input goes in as
// key presses and as calls on the page that stages hands out; output is read back from a
// RecordingScreen, which lists the calls it gets as text. The helpers build on one another and
// must run in stage order: identification, then a running test, then the answers. takeCalls hands
// over the calls so far and empties the list, so a test calls it just before the step it examines.
// Later fixtures attach a journal and then switch to an observer's session.
class TestStagesFixture : public ::testing::Test {
protected:
    RecordingScreen screen;
    RussianFormat format;
    FixedClock clock;
    // Declared after the three objects it is built from, because members are constructed in the
    // order of their declaration. The tests go on changing screen and clock afterwards, and stages
    // sees those changes.
    TestStages stages{screen, format, clock};

    void reachIdentification() { stages.keyPressed(KeyEnter); }

    // Works from the start panel, since it begins with the Enter that opens the identification.
    // Both fields are filled before the second Enter; with either one blank that Enter would stay
    // in Stage::Identification.
    void reachRunningTest() {
        reachIdentification();
        screen.code = "17";
        screen.surname = "Петров П.П.";
        stages.keyPressed(KeyEnter);
    }

    // The subject puts all ten points of the current topic on one statement and presses Enter.
    void answerTopicWithTenOn(int position) {
        // The points must come to exactly ten before Enter is pressed: with less, Continue is off
        // and Enter is ignored, so the test would stay on this topic without any error here.
        stages.page().entryFocused(position);
        stages.page().entryChanged(position, "10");
        stages.keyPressed(KeyEnter);
    }

    // Expects a running test that stands at topic 1 and leaves it at Stage::Result. Seven topics
    // with ten points each give 70 points over all roles.
    void answerWholeTest() {
        for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
            answerTopicWithTenOn(1);
        }
    }

    Stage stage() const { return stages.state().stage; }
};

TEST_F(TestStagesFixture, enterOnTheStartPanelBeginsIdentification) {
    reachIdentification();
    EXPECT_EQ(stage(), Stage::Identification);
    EXPECT_TRUE(stages.state().identMode);
    // The whole list is compared, so an extra call or a changed order fails the test just as a
    // missing call does.
    const std::vector<std::string> expected = {
        "showIdentificationFields",
        "activateKeyboardLayout 00000419",
        "clearIdentificationFields",
        "focusCodeField",
        "setIdentificationCaptions Введите код обследуемого | Введите Фамилию И.О. обследуемого",
    };
    EXPECT_EQ(screen.takeCalls(), expected);
}

TEST_F(TestStagesFixture, escapeClosesOnlyBeforeTheTestRuns) {
    stages.keyPressed(KeyEscape);
    EXPECT_TRUE(screen.closed) << "start panel";

    // A second screen and a second TestStages are needed here: the closed flag of the fixture's
    // screen is already set by the start panel check and could not show anything about the
    // identification.
    RecordingScreen identificationScreen;
    TestStages identification(identificationScreen, format, clock);
    identification.keyPressed(KeyEnter);
    identification.keyPressed(KeyEscape);
    EXPECT_TRUE(identificationScreen.closed) << "identification";

    // The fixture's stages object can still be used after Esc, because the recording screen just
    // notes the closing and the stage is still the start panel.
    reachRunningTest();
    screen.takeCalls();
    stages.keyPressed(KeyEscape);
    EXPECT_TRUE(screen.takeCalls().empty()) << "a running test ignores Esc";
    // Finishing the test after the ignored Esc also shows that the key did not disturb the running
    // test.
    answerWholeTest();
    ASSERT_EQ(stage(), Stage::Result);
    screen.takeCalls();
    stages.keyPressed(KeyEscape);
    EXPECT_TRUE(screen.takeCalls().empty()) << "the result ignores Esc";
}

// The fields are read without the blanks at their ends; the first empty one takes the focus and the status line
// says what is missing.
struct IdentificationCase {
    // Becomes the last part of the test's name, so it may hold just letters, digits and
    // underscores and must differ from case to case.
    const char* name;
    std::string code;
    std::string surname;
    Stage expectedStage;
    // The last call that Enter must cause: the focus on the first empty field, or on entry 1 when
    // the test starts.
    std::string focusCall;
    // A view without a copy, which is fine for the string constants and literals the cases pass
    // in; a temporary std::string must not be given here.
    std::string_view status;
};

// Joins the ready-made stages of the fixture with a case from the list, so each case starts from a
// fresh start panel.
class IdentificationEnter : public TestStagesFixture, public ::testing::WithParamInterface<IdentificationCase> {};

TEST_P(IdentificationEnter, startsOnlyWithBothFieldsFilled) {
    reachIdentification();
    screen.code = GetParam().code;
    screen.surname = GetParam().surname;
    // A text that no case expects. Without it, the cases that expect an empty status could pass
    // although Enter never wrote one.
    screen.identificationStatus = "unchanged";
    screen.takeCalls();
    stages.keyPressed(KeyEnter);
    EXPECT_EQ(stage(), GetParam().expectedStage);
    const auto calls = screen.takeCalls();
    // When the test starts, many calls follow the clearing of the status, so this looks at the
    // last one and not at a fixed position.
    EXPECT_EQ(calls.back(), GetParam().focusCall);
    EXPECT_EQ(screen.identificationStatus, GetParam().status);
    // The status must be written exactly once per Enter, also when it is the empty text that
    // clears an earlier message; the recorded call then ends with the blank after its name.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "showIdentificationStatus " + std::string(GetParam().status)), 1);
}

using belbin::StatusCodeAndSurnameMissing;
using belbin::StatusCodeMissing;
using belbin::StatusSurnameMissing;

// The cases cover each field empty, made of blanks and filled. A tab counts as a blank: \" \\t \"
// is a missing surname. When both fields are missing, the focus goes to the code field and one
// status names both, while \" 17 \" with \"Петров  \" is enough to start.
INSTANTIATE_TEST_SUITE_P(
    Fields, IdentificationEnter,
    ::testing::Values(
        IdentificationCase{"bothEmpty", "", "", Stage::Identification, "focusCodeField", StatusCodeAndSurnameMissing},
        IdentificationCase{"codeOnly", "17", "", Stage::Identification, "focusSurnameField", StatusSurnameMissing},
        IdentificationCase{"surnameOnly", "", "Петров", Stage::Identification, "focusCodeField", StatusCodeMissing},
        IdentificationCase{"codeOfBlanks", "   ", "Петров", Stage::Identification, "focusCodeField", StatusCodeMissing},
        IdentificationCase{"surnameOfBlanksAndTab", "17", " \t ", Stage::Identification, "focusSurnameField",
                           StatusSurnameMissing},
        IdentificationCase{"bothOfBlanks", " ", "  ", Stage::Identification, "focusCodeField",
                           StatusCodeAndSurnameMissing},
        IdentificationCase{"both", "17", "Петров", Stage::Running, "focusEntry 1", ""},
        IdentificationCase{"bothWithBlanksAround", " 17 ", "Петров  ", Stage::Running, "focusEntry 1", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What a test keeps of the two fields: each as one line without the blanks at its ends, in the record, the
// journal and the chart's title alike.
TEST_F(TestStagesFixture, aTestKeepsTheFieldsAsOneTrimmedLineEach) {
    RecordingJournal journal;
    // The journal has to be attached before the Enter that starts the test, as the beginning of
    // the test is reported at that moment.
    stages.reportTo(journal);
    reachIdentification();
    // The two inputs hold different kinds of white space: blanks, a carriage return and line feed
    // at the ends of the code, and a line feed inside the surname. The ends are cut off, while the
    // inner line feed becomes one blank, so the record keeps one line per field.
    screen.code = "  Ж-17\r\n";
    screen.surname = "Щукина\nЭ.Ю.\t";
    stages.keyPressed(KeyEnter);
    ASSERT_EQ(stage(), Stage::Running);
    const auto& lines = stages.state().testRecord.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Ж-17");
    EXPECT_EQ(lines[2], "Щукина Э.Ю.");
    ASSERT_EQ(journal.tests.size(), 1u);
    EXPECT_EQ(journal.tests[0].begun.code, "Ж-17");
    EXPECT_EQ(journal.tests[0].begun.surname, "Щукина Э.Ю.");
    answerWholeTest();
    ASSERT_TRUE(screen.resultShown);
    // Compares the end of the call alone, because the role scores stand before the separator and
    // do not matter here.
    EXPECT_TRUE(screen.calls.back().ends_with(" | Код: Ж-17   Щукина Э.Ю.   Тест Белбина от 22.12.2026"))
        << screen.calls.back();
}

TEST_F(TestStagesFixture, startTestRunsItsStepsInOrder) {
    reachIdentification();
    screen.code = "17";
    screen.surname = "Петров П.П.";
    // Set before Enter, since the start time is read from the clock while the test starts. The 500
    // at the end must not show up in the record, which gives whole seconds.
    clock.time = {9, 30, 15, 500};
    screen.takeCalls();
    // Calls the Enter step directly, not by way of keyPressed, and must get the same start of the
    // test.
    stages.enterPressed();

    // The identification status is cleared first, and the totals are reset before the rows are
    // built. The call for the statements is recorded with the text of statement 1.
    std::vector<std::string> expected = {
        "showIdentificationStatus ",
        "setTopicHeading " + std::string(questionnaire::topicTitle(1)),
        "showTotal 0",
        "showBalance 10",
        "setContinueEnabled 0",
        "hidePointerOverInstruction",
        "setStatus " + std::string(belbin::StatusUseMouseOrArrows),
        "buildRows",
        "showStatements " + std::string(questionnaire::statement(1, 1)),
    };
    // For each of the eight rows the check mark is set first and the row is shown after it, so the
    // expected list grows by sixteen calls.
    for (int row = 1; row <= questionnaire::StatementsPerTopic; ++row) {
        expected.push_back("showCheckMark " + std::to_string(row) + " 1");
        expected.push_back("setRowShown " + std::to_string(row) + " 1");
    }
    // The focus comes last, after the panel has been brought to the front.
    expected.insert(expected.end(), {"movePointerTo 500 250", "bringTestPanelToFront", "focusEntry 1"});
    EXPECT_EQ(screen.takeCalls(), expected);

    const auto& state = stages.state();
    EXPECT_EQ(state.stage, Stage::Running);
    EXPECT_EQ(state.topicIndex, 0);
    EXPECT_EQ(state.startTime.hour, 9);
    EXPECT_EQ(state.startTime.second, 15);
    // These four lines are the header block that each start of a test appends. Other tests here
    // count on its length when they index into the record.
    const std::vector<std::string> header = {"22.12.2026", "17", "Петров П.П.", "Время начала теста : 09:30:15"};
    EXPECT_EQ(state.testRecord.lines(), header);
    EXPECT_EQ(stages.page().currentEntry(), 1);
}

TEST_F(TestStagesFixture, enterWithContinueDisabledDoesNothing) {
    reachRunningTest();
    stages.page().entryFocused(1);
    // Nine points are one short of ten, the nearest value below at which Continue must still be
    // off.
    stages.page().entryChanged(1, "9");
    // Typing the nine makes screen calls of its own, so they are dropped before the two ways of
    // going on are tried.
    screen.takeCalls();
    stages.keyPressed(KeyEnter);
    stages.continuePressed();
    EXPECT_TRUE(screen.takeCalls().empty());
    EXPECT_EQ(stages.state().topicIndex, 0);
}

TEST_F(TestStagesFixture, continuePreparesTheNextTopic) {
    reachRunningTest();
    // Row 3 is struck so that the count of eight active rows further down proves that the next
    // topic restores it.
    stages.page().checkClicked(3);
    stages.page().entryFocused(5);
    stages.page().entryChanged(5, "10");
    screen.takeCalls();
    stages.keyPressed(KeyEnter);

    const auto& state = stages.state();
    EXPECT_EQ(state.topicIndex, 1);
    EXPECT_EQ(screen.heading, questionnaire::topicTitle(2));
    EXPECT_EQ(screen.status, belbin::StatusNextTopic);
    EXPECT_EQ(screen.total, 0);
    EXPECT_EQ(screen.balance, 10);
    EXPECT_FALSE(screen.continueEnabled);
    EXPECT_EQ(stages.page().activeCount(), 8) << "every row is back in play";
    EXPECT_EQ(stages.page().values(), questionnaire::TopicPoints{});
    EXPECT_EQ(screen.focusedEntry, 1);
    // A copy of the list that leaves the recorded calls in place. The new statements must come
    // first and the selection of the text in entry 1 last, with the resets between them.
    const auto calls = screen.calls;
    EXPECT_EQ(calls.front(), "showStatements " + std::string(questionnaire::statement(2, 1)));
    EXPECT_EQ(calls.back(), "selectEntryText 1");
    // Topic 1, statement E belongs to role 8.
    EXPECT_EQ(state.roleScores, (questionnaire::RoleScores{0, 0, 0, 0, 0, 0, 0, 10}));
}

TEST_F(TestStagesFixture, finishRunsItsStepsInOrderAndWritesTheRecord) {
    reachRunningTest();
    clock.time = {10, 0, 0, 0};
    for (int topic = 1; topic < questionnaire::TopicCount; ++topic) {
        answerTopicWithTenOn(1);
    }
    stages.page().entryFocused(2);
    stages.page().entryChanged(2, "10");
    // The end time is taken when the last topic is confirmed, so the clock is moved on before that
    // Enter.
    clock.time = {10, 12, 30, 0};
    screen.takeCalls();
    stages.keyPressed(KeyEnter);

    // Statement A of topics 1..6 goes to roles 5, 1, 2, 7, 6, 4; statement B of topic 7 to role 6.
    const questionnaire::RoleScores expectedScores{10, 10, 0, 10, 10, 20, 10, 0};
    // No new topic is prepared after the seventh: the sound, the pointer and the result are all
    // that the last Enter causes on the screen.
    const std::vector<std::string> expectedCalls = {
        "playFinishSound",
        "movePointerTo 0 0",
        "showResult 10 10 0 10 10 20 10 0 | Код: 17   Петров П.П.   Тест Белбина от 22.12.2026",
    };
    EXPECT_EQ(screen.takeCalls(), expectedCalls);
    EXPECT_EQ(stage(), Stage::Result);
    EXPECT_EQ(stages.state().roleScores, expectedScores);

    const auto& lines = stages.state().testRecord.lines();
    // Four header lines, two lines for end and duration, one heading and one line for each of the
    // eight roles, 15 in all.
    ASSERT_EQ(lines.size(), 4u + 2u + 1u + 8u);
    EXPECT_EQ(lines[4], "Время окончания теста : 10:12:30");
    // 12 minutes 30 seconds are written as a decimal number of minutes with a comma, so half a
    // minute appears as 50.
    EXPECT_EQ(lines[5], "Время выполнения теста :  12,50 мин");
    EXPECT_EQ(lines[6], "Набранные баллы по ролям к команде");
    EXPECT_EQ(lines[7], "10  Исполнитель");
    EXPECT_EQ(lines[9], " 0  Формирователь");
    EXPECT_EQ(lines[12], "20  Оценщик");
    EXPECT_EQ(lines[14], " 0  Доводчик (Завершающий работу)");
}

TEST_F(TestStagesFixture, afterTheSeventhTopicEnterDoesNothing) {
    reachRunningTest();
    answerWholeTest();
    ASSERT_EQ(stage(), Stage::Result);
    EXPECT_EQ(std::accumulate(stages.state().roleScores.begin(), stages.state().roleScores.end(), 0), 70);
    // Taken before the extra key presses, so that a second result block in the record would be
    // noticed.
    const auto recordSize = stages.state().testRecord.lines().size();
    screen.takeCalls();
    for (int i = 0; i < 3; ++i) {
        stages.keyPressed(KeyEnter);
        stages.continuePressed();
    }
    EXPECT_TRUE(screen.takeCalls().empty());
    // The index counts from 0, so 7 is one past the last topic. It must not grow further with more
    // presses of Enter.
    EXPECT_EQ(stages.state().topicIndex, 7);
    EXPECT_EQ(stages.state().testRecord.lines().size(), recordSize);
}

TEST_F(TestStagesFixture, aboutOkOnTheStartPanelBeginsIdentification) {
    stages.aboutConfirmed();
    EXPECT_EQ(stage(), Stage::Identification);
    EXPECT_EQ(screen.calls.back(),
              "setIdentificationCaptions Введите код обследуемого | Введите Фамилию И.О. обследуемого");
    // The second call comes in the identification stage, where it takes the path of Enter and
    // therefore checks the fields.
    stages.aboutConfirmed();
    EXPECT_EQ(stage(), Stage::Identification) << "with the fields empty it behaves like Enter";
    EXPECT_EQ(screen.calls.back(), "focusCodeField");
}

TEST_F(TestStagesFixture, restartDuringATestBeginsAgainAtTopicOne) {
    reachRunningTest();
    answerTopicWithTenOn(3);
    answerTopicWithTenOn(4);
    // The third topic is left half done, with six points and a struck row, so that the restart has
    // leftovers to clear.
    stages.page().entryFocused(2);
    stages.page().entryChanged(2, "6");
    stages.page().checkClicked(5);
    // Both fields still hold the data of the first start, so the restart passes the identification
    // at once and one call ends in a running test.
    stages.aboutConfirmed();

    const auto& state = stages.state();
    EXPECT_EQ(state.stage, Stage::Running);
    EXPECT_EQ(state.topicIndex, 0);
    EXPECT_EQ(state.roleScores, questionnaire::RoleScores{});
    EXPECT_EQ(screen.heading, questionnaire::topicTitle(1));
    EXPECT_EQ(stages.page().values(), questionnaire::TopicPoints{});
    EXPECT_EQ(stages.page().activeCount(), 8);
    EXPECT_EQ(screen.total, 0);
    EXPECT_FALSE(screen.continueEnabled);
    // Two header blocks of four lines. The abandoned test adds neither times nor scores, so the
    // second date follows at index 4.
    ASSERT_EQ(state.testRecord.lines().size(), 8u) << "a second header block is appended";
    EXPECT_EQ(state.testRecord.lines()[4], "22.12.2026");
    answerWholeTest();
    EXPECT_EQ(stage(), Stage::Result);
}

TEST_F(TestStagesFixture, restartFromTheResultBringsThePageBack) {
    reachRunningTest();
    answerWholeTest();
    ASSERT_TRUE(screen.resultShown);
    screen.takeCalls();
    stages.aboutConfirmed();

    EXPECT_FALSE(screen.resultShown);
    // The topic page must be brought back before the steps of the start, because the result has
    // taken its place on the screen.
    const auto calls = screen.takeCalls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "showIdentificationFields");
    EXPECT_EQ(calls[1], "showIdentificationStatus ");
    EXPECT_EQ(calls[2], "showTopicPage");
    EXPECT_EQ(stage(), Stage::Running);
    EXPECT_EQ(stages.state().topicIndex, 0);
    EXPECT_EQ(screen.status, belbin::StatusUseMouseOrArrows);
    ASSERT_EQ(stages.state().testRecord.lines().size(), 15u + 4u) << "earlier lines stay";
    answerWholeTest();
    // Each finished test adds 15 lines to the same record: four at its start and eleven at its
    // end.
    EXPECT_EQ(stages.state().testRecord.lines().size(), 2 * 15u);
}

// The journal is told of each step with what the page and the record held at that moment.
class JournalledStagesFixture : public TestStagesFixture {
protected:
    RecordingJournal journal;

    // Runs after the base fixture has built stages and before the test body, so the journal is
    // told of the first test from its beginning.
    JournalledStagesFixture() { stages.reportTo(journal); }
};

TEST_F(JournalledStagesFixture, aWholeTestReportsItsBeginningEveryTopicAndItsResult) {
    clock.time = {9, 58, 7, 0};
    reachRunningTest();
    // The first topic mixes a struck row with points on two others, so that points and struck rows
    // can be told apart in the report.
    stages.page().checkClicked(8);
    stages.page().entryFocused(2);
    stages.page().entryChanged(2, "6");
    stages.page().entryFocused(3);
    stages.page().entryChanged(3, "4");
    stages.keyPressed(KeyEnter);
    // Topics 2 to 6 put their points on the statement with the topic's own number, which makes the
    // reported points differ from topic to topic.
    for (int topic = 2; topic < questionnaire::TopicCount; ++topic) {
        answerTopicWithTenOn(topic);
    }
    clock.time = {10, 10, 37, 0};
    stages.page().entryFocused(1);
    stages.page().entryChanged(1, "10");
    stages.keyPressed(KeyEnter);

    ASSERT_EQ(journal.tests.size(), 1u);
    EXPECT_EQ(journal.strayCalls, 0);
    const RecordingJournal::Test& test = journal.tests.front();
    EXPECT_EQ(test.begun.code, "17");
    EXPECT_EQ(test.begun.surname, "Петров П.П.");
    const auto& lines = stages.state().testRecord.lines();
    EXPECT_EQ(test.begun.dateText, lines[0]);
    // The journal and the record must give the same start time as text, so the journal's text is
    // put behind the record's label and compared with the whole line.
    EXPECT_EQ("Время начала теста : " + test.begun.startText, lines[3]);
    EXPECT_EQ(test.begun.start.minute, 58);

    ASSERT_EQ(test.topics.size(), 7u);
    EXPECT_EQ(test.topics[0].points, (questionnaire::TopicPoints{0, 6, 4, 0, 0, 0, 0, 0}));
    // True marks a struck row, the opposite of the page's isActive. Row 8 is element 7.
    EXPECT_EQ(test.topics[0].struck, (std::array<bool, 8>{false, false, false, false, false, false, false, true}));
    for (int topic = 1; topic <= 7; ++topic) {
        const auto& answered = test.topics[static_cast<std::size_t>(topic - 1)];
        EXPECT_EQ(answered.topic, topic);
        EXPECT_EQ(std::accumulate(answered.points.begin(), answered.points.end(), 0), 10) << "topic " << topic;
    }
    EXPECT_EQ(test.topics[6].points[0], 10) << "the last topic is reported before the result";

    ASSERT_TRUE(test.finished.has_value());
    EXPECT_EQ(test.finished->totals, stages.state().roleScores);
    EXPECT_EQ("Время окончания теста : " + test.finished->endText, lines[4]);
    // From 9:58:07 to 10:10:37 is 12 minutes 30 seconds, or 12.5 minutes. The test crosses a full
    // hour, so a duration taken from the minutes alone would be wrong.
    EXPECT_DOUBLE_EQ(test.finished->durationMinutes, 12.5);
}

TEST_F(JournalledStagesFixture, aTestBegunAgainLeavesTheEarlierOneUnfinished) {
    reachRunningTest();
    answerTopicWithTenOn(1);
    answerTopicWithTenOn(2);
    // Starts the second test straight away, as both fields are still filled. The journal gets a
    // new entry and no end for the first one.
    stages.aboutConfirmed();
    answerTopicWithTenOn(3);

    ASSERT_EQ(journal.tests.size(), 2u);
    EXPECT_EQ(journal.tests[0].topics.size(), 2u);
    EXPECT_FALSE(journal.tests[0].finished.has_value());
    ASSERT_EQ(journal.tests[1].topics.size(), 1u);
    EXPECT_EQ(journal.tests[1].topics[0].topic, 1) << "the new test begins at topic 1";
    // The ten points went to statement 3, which is element 2, so this answer cannot be mixed up
    // with those of the first test.
    EXPECT_EQ(journal.tests[1].topics[0].points[2], 10);
}

TEST_F(JournalledStagesFixture, nothingIsReportedBeforeATestStartsNorAfterItsResult) {
    reachIdentification();
    // Continue has no effect during the identification, so the journal must still be empty.
    stages.continuePressed();
    EXPECT_TRUE(journal.tests.empty());
    screen.code = "17";
    screen.surname = "Петров П.П.";
    stages.keyPressed(KeyEnter);
    answerWholeTest();
    stages.keyPressed(KeyEnter);
    stages.continuePressed();
    ASSERT_EQ(journal.tests.size(), 1u);
    // Enter and Continue after the result must not report a topic for an eighth time.
    EXPECT_EQ(journal.tests[0].topics.size(), 7u);
}

// An observer's session: the journal must keep observers' assessments, or no test starts at all.
struct RefusalCase {
    const char* name;
    // Tells whether a journal is attached at all. When it is false, keepsObservers has no
    // influence.
    bool journal;
    bool keepsObservers;
    // An empty text means that the session is accepted. The test chooses its expectations and its
    // early return by this.
    std::string_view refusal;
};

// Holds its own journal and does not build on JournalledStagesFixture, because that one always
// attaches it and here the case decides.
class ObserverRefusal : public TestStagesFixture, public ::testing::WithParamInterface<RefusalCase> {
protected:
    RecordingJournal journal;
};

TEST_P(ObserverRefusal, saysWhyAtOnceAndAtEveryWayIntoTheIdentification) {
    stages.setSessionKind(questionnaire::Perspective::Observer);
    journal.keepsObservers = GetParam().keepsObservers;
    if (GetParam().journal) {
        stages.reportTo(journal);
    }
    EXPECT_EQ(stages.refusal(), GetParam().refusal);
    const std::vector<std::string> refused = {"refuseSession " + std::string(GetParam().refusal)};
    const std::vector<std::string> none;
    // Both branches are vectors of the same const type, so this is a reference to one of them and
    // no copy is made.
    const auto& expected = GetParam().refusal.empty() ? none : refused;
    stages.journalSettled();
    EXPECT_EQ(screen.takeCalls(), expected);
    // An accepted session may go on to the identification, so the checks below, which expect the
    // start panel, hold for refusals alone.
    if (GetParam().refusal.empty()) {
        return;
    }
    stages.keyPressed(KeyEnter);
    // takeCalls has emptied the list, so this finds a new refusal for this key press and nothing
    // else, not even a call that opens the identification.
    EXPECT_EQ(screen.takeCalls(), expected);
    stages.aboutConfirmed();
    EXPECT_EQ(screen.takeCalls(), expected);
    EXPECT_EQ(stage(), Stage::StartPanel);
    EXPECT_FALSE(screen.identificationShown);
    EXPECT_TRUE(journal.tests.empty());
}

INSTANTIATE_TEST_SUITE_P(Journals, ObserverRefusal,
                         ::testing::Values(RefusalCase{"noJournal", false, false, belbin::ObserverNeedsJournal},
                                           RefusalCase{"journalOfSelfTestsOnly", true, false,
                                                       belbin::JournalKeepsNoObservers},
                                           RefusalCase{"journalKeepingObservers", true, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A self test needs no journal and none that keeps observers.
TEST_F(JournalledStagesFixture, aSelfTestStartsWhateverTheJournalKeeps) {
    stages.journalSettled();
    EXPECT_EQ(stages.refusal(), "");
    reachRunningTest();
    EXPECT_EQ(stage(), Stage::Running);
    ASSERT_EQ(journal.tests.size(), 1u);
    EXPECT_EQ(journal.tests[0].begun.kind, questionnaire::Perspective::Self);
    // The assessed person's code belongs to observers' sessions; in a self test it stays empty and
    // the subject's own code is in code.
    EXPECT_EQ(journal.tests[0].begun.assessedCode, "");
}

class ObserverStagesFixture : public JournalledStagesFixture {
protected:
    ObserverStagesFixture() {
        // The base constructor has already attached the journal, so this flag has to count when a
        // session is checked later, not at the moment of attaching.
        journal.keepsObservers = true;
        stages.setSessionKind(questionnaire::Perspective::Observer);
    }

    // An observer's session uses the same two fields for other data: the code field takes the
    // assessed person's code and the surname field the observer's. The call expects the
    // identification stage and presses Enter once.
    void observe(const std::string& assessed, const std::string& observer) {
        screen.code = assessed;
        screen.surname = observer;
        stages.keyPressed(KeyEnter);
    }
};

TEST_F(ObserverStagesFixture, theIdentificationAsksForTheAssessedAndTheObserversCodes) {
    reachIdentification();
    const auto calls = screen.takeCalls();
    // The captions are the last call but one, because a call for the status follows them in an
    // observer's session.
    EXPECT_EQ(calls[calls.size() - 2], "setIdentificationCaptions Код оцениваемого | Код наблюдателя");
    EXPECT_EQ(screen.identificationStatus, belbin::StatusObserverCodeOptional);

    // The assessed person's code is required: a blank one stops the start even though the
    // observer's code is filled in.
    observe(" ", "Н-3");
    EXPECT_EQ(stage(), Stage::Identification);
    EXPECT_EQ(screen.identificationStatus, belbin::StatusAssessedCodeMissing);
    EXPECT_EQ(screen.takeCalls().back(), "focusCodeField");

    observe(" К-17 ", "");
    EXPECT_EQ(stage(), Stage::Identification) << "the first Enter without the observer's code goes to its field";
    EXPECT_EQ(screen.identificationStatus, belbin::StatusAnonymousObserver);
    EXPECT_EQ(screen.takeCalls().back(), "focusSurnameField");
    EXPECT_TRUE(journal.tests.empty());

    // The fields have not changed since the Enter before. The first Enter warns that the observer
    // stays anonymous, and the second one accepts it and starts the test.
    stages.keyPressed(KeyEnter);
    EXPECT_EQ(stage(), Stage::Running);
    EXPECT_EQ(screen.identificationStatus, "");
    EXPECT_EQ(screen.heading, questionnaire::topicTitle(1, questionnaire::Perspective::Observer));
    ASSERT_EQ(journal.tests.size(), 1u);
    const belbin::TestBegun& begun = journal.tests[0].begun;
    EXPECT_EQ(begun.kind, questionnaire::Perspective::Observer);
    EXPECT_EQ(begun.assessedCode, "К-17");
    EXPECT_EQ(begun.code, "") << "an observer who gives no code stays anonymous";
    EXPECT_EQ(begun.surname, "");
}

TEST_F(ObserverStagesFixture, aWholeAssessmentShowsTheObserversTextsAndEndsInThanksWithoutTheProfile) {
    reachIdentification();
    observe("К-17", "Н-3");
    EXPECT_EQ(journal.tests.at(0).begun.code, "Н-3");
    for (int topic = 1; topic <= questionnaire::TopicCount; ++topic) {
        // Each pass takes the calls of the step before it, which is the start for topic 1 and the
        // answer to the previous topic after that. The new statements must be among them.
        const auto calls = screen.takeCalls();
        EXPECT_NE(std::ranges::find(calls, "showStatements " + std::string(questionnaire::statement(
                                                                   topic, 1, questionnaire::Perspective::Observer))),
                  calls.end())
            << "topic " << topic;
        EXPECT_EQ(screen.heading, questionnaire::topicTitle(topic, questionnaire::Perspective::Observer));
        answerTopicWithTenOn(topic);
    }
    EXPECT_EQ(stage(), Stage::Result);
    EXPECT_TRUE(screen.thanksShown);
    EXPECT_FALSE(screen.resultShown);
    const auto calls = screen.takeCalls();
    EXPECT_TRUE(std::ranges::none_of(calls, [](const std::string& call) { return call.starts_with("showResult"); }));
    ASSERT_TRUE(journal.tests.at(0).finished.has_value());
    EXPECT_EQ(journal.tests[0].finished->totals, stages.state().roleScores) << "the journal keeps the profile";
    // Four header lines and the two lines for end and duration. The heading and the eight role
    // lines of a self test are left out.
    EXPECT_EQ(stages.state().testRecord.lines().size(), 6u) << "the station keeps no profile of its own";
    EXPECT_EQ(screen.code, "");
    EXPECT_EQ(screen.surname, "");
}

// The next observer at the same station types new codes: none of the one before is used again.
TEST_F(ObserverStagesFixture, theAboutBoxAfterTheThanksLeadsToEmptyFieldsAndANewAssessment) {
    reachIdentification();
    observe("К-17", "Н-3");
    answerWholeTest();
    screen.takeCalls();
    // After a self test this call starts a new test at once. Here the codes were cleared at the
    // end, so it stops in the identification and waits for new ones.
    stages.aboutConfirmed();
    EXPECT_EQ(stage(), Stage::Identification);
    EXPECT_EQ(journal.tests.size(), 1u);
    observe("К-17", "Н-4");
    EXPECT_EQ(stage(), Stage::Running);
    EXPECT_FALSE(screen.thanksShown);
    const auto calls = screen.takeCalls();
    // The page has to come back in place of the thanks, and the test looks for the call anywhere
    // in the list because its position does not matter here.
    EXPECT_NE(std::ranges::find(calls, "showTopicPage"), calls.end());
    ASSERT_EQ(journal.tests.size(), 2u);
    EXPECT_EQ(journal.tests[1].begun.code, "Н-4");
}

} // namespace
