// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser page may call: the topic page with its rules, the questionnaire's texts for both perspectives,
// the identification's field rules, the scoring and the roles. The page script only draws and forwards events.
#include "content/Questionnaire.h"
#include "testlogic/EntryValue.h"
#include "testlogic/Identification.h"
#include "testlogic/Scoring.h"
#include "testlogic/TestScreen.h"
#include "testlogic/TopicPage.h"
#include "web/wasm/BrowserTexts.h"
#include "web/wasm/BrowserTopicPage.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

namespace {

using belbin::web::BrowserTopicPage;
using emscripten::val;
using questionnaire::Perspective;

// Numbers come from a script: the content's lookups stop the program on one out of range, so they are checked here.
bool inRange(int number, int count) {
    // Both ends belong to the range, as topics, rows and roles are numbered from 1: with a count
    // of 8, 1 and 8 pass, 0 and 9 do not.
    return number >= 1 && number <= count;
}

// Embind does not convert C++ containers unasked, so the values are pushed one by one, in order.
// The script gets an array of its own; changing it does not change the page.
template <typename Values> val arrayOf(const Values& values) {
    val array = val::array();
    for (const auto& value : values) {
        array.call<void>("push", value);
    }
    return array;
}

val paragraphsOf(std::span<const std::string_view> lines) {
    return arrayOf(belbin::web::paragraphs(lines));
}

void startTopic(BrowserTopicPage& page, int topic) {
    // A number out of range is dropped silently and the page stays as it was. The row events below
    // treat their row the same way.
    if (inRange(topic, questionnaire::TopicCount)) {
        page.startTopic(topic);
    }
}

void typed(BrowserTopicPage& page, int row, const std::string& text) {
    if (inRange(row, questionnaire::StatementsPerTopic)) {
        page.typed(row, text);
    }
}

void clicked(BrowserTopicPage& page, int row) {
    if (inRange(row, questionnaire::StatementsPerTopic)) {
        page.clicked(row);
    }
}

void focused(BrowserTopicPage& page, int row) {
    if (inRange(row, questionnaire::StatementsPerTopic)) {
        page.focused(row);
    }
}

void left(BrowserTopicPage& page, int row) {
    if (inRange(row, questionnaire::StatementsPerTopic)) {
        page.left(row);
    }
}

// Also false for a row out of range, which leaves the key to the browser. The range test comes
// first, so the page never sees such a row.
bool keyPressed(BrowserTopicPage& page, int row, const std::string& key, bool control, bool alt) {
    return inRange(row, questionnaire::StatementsPerTopic) && page.keyPressed(row, key, control, alt);
}

void checkClicked(BrowserTopicPage& page, int row) {
    if (inRange(row, questionnaire::StatementsPerTopic)) {
        page.checkClicked(row);
    }
}

std::string heading(const BrowserTopicPage& page) {
    return std::string(page.heading());
}

// The text is copied into a std::string, a type embind turns into a script string. A row out of
// range gives an empty one.
std::string statementText(const BrowserTopicPage& page, int row) {
    return inRange(row, questionnaire::StatementsPerTopic) ? std::string(page.statementText(row)) : std::string();
}

std::string entryText(const BrowserTopicPage& page, int row) {
    return inRange(row, questionnaire::StatementsPerTopic) ? page.entryText(row) : std::string();
}

bool isActive(const BrowserTopicPage& page, int row) {
    return inRange(row, questionnaire::StatementsPerTopic) && page.isActive(row);
}

val points(const BrowserTopicPage& page) {
    return arrayOf(page.points());
}

val struckRows(const BrowserTopicPage& page) {
    return arrayOf(page.struckRows());
}

// The totals of the topics answered in order from topic 1, each an array of eight points.
val roleTotals(const val& topics) {
    std::vector<belbin::AnsweredTopic> answered;
    const int count = topics["length"].as<int>();
    // A topic's number comes from its place alone: index 0 is topic 1. The script therefore cannot
    // leave a gap, and entries past the last topic are ignored.
    for (int index = 0; index < count && index < questionnaire::TopicCount; ++index) {
        const std::vector<int> given = emscripten::vecFromJSArray<int>(topics[index]);
        belbin::AnsweredTopic topic{.topic = index + 1};
        // Bounded by both sides: with eight places and ten points given the last two are ignored;
        // with six given the last two places keep their initial value.
        for (std::size_t position = 0; position < topic.points.size() && position < given.size(); ++position) {
            topic.points[position] = given[position];
        }
        answered.push_back(topic);
    }
    return arrayOf(belbin::answeredTotals(answered));
}

val instruction(Perspective perspective) {
    return paragraphsOf(questionnaire::instruction(perspective));
}

// Roles are numbered from 1. An unknown number gives an empty string here and in roleShortName, so
// the script gets no error to catch.
std::string roleName(int role) {
    return inRange(role, questionnaire::RoleCount) ? std::string(questionnaire::roleName(role)) : std::string();
}

std::string roleShortName(int role) {
    return inRange(role, questionnaire::RoleCount) ? std::string(questionnaire::roleShortName(role)) : std::string();
}

// An unknown role gives an empty array rather than null, so the script can loop over the result
// without a test.
val roleDescription(int role) {
    return inRange(role, questionnaire::RoleCount) ? paragraphsOf(questionnaire::roleDescription(role)) : val::array();
}

// Why the identification cannot go on yet (the station's status line); empty when it can.
std::string identificationProblem(Perspective perspective, const std::string& first, const std::string& second) {
    // Reading the two fields tells what is missing, and that is turned into the status text. The
    // perspective goes along because it takes part in how the fields are read.
    return std::string(belbin::missingFieldStatus(belbin::readIdentification(first, second, perspective).missing));
}

std::string fieldLine(const std::string& typed) {
    // The qualifier is needed: without it the name would find this wrapper itself and the call
    // would recurse without end.
    return belbin::fieldLine(typed);
}

int entryValue(const std::string& text) {
    return belbin::readEntryValue(text);
}

// Turns the caption constants into std::string, so that they can be registered as script strings
// below.
std::string text(std::string_view constant) {
    return std::string(constant);
}

} // namespace

// The quoted names are what the page script calls, so renaming one here breaks the script, while
// the C++ names are free to change.
EMSCRIPTEN_BINDINGS(belbin) {
    using namespace emscripten;
    enum_<Perspective>("Perspective").value("Self", Perspective::Self).value("Observer", Perspective::Observer);

    // Calls that take a topic or row, or return a view or container, go through the free functions
    // above, which check and convert; embind passes the page as their first argument. The others
    // are bound to the class directly. An object the script creates lives until the script calls
    // delete() on it.
    class_<BrowserTopicPage>("TopicPage")
        .constructor<Perspective>()
        .function("startTopic", &startTopic)
        .function("typed", &typed)
        .function("clicked", &clicked)
        .function("focused", &focused)
        .function("left", &left)
        .function("keyPressed", &keyPressed)
        .function("checkClicked", &checkClicked)
        .function("topic", &BrowserTopicPage::topic)
        .function("heading", &heading)
        .function("statement", &statementText)
        .function("entryText", &entryText)
        .function("isActive", &isActive)
        .function("total", &BrowserTopicPage::total)
        .function("balance", &BrowserTopicPage::balance)
        .function("continueAllowed", &BrowserTopicPage::continueAllowed)
        .function("currentEntry", &BrowserTopicPage::currentEntry)
        .function("status", &BrowserTopicPage::status)
        .function("points", &points)
        .function("struckRows", &struckRows)
        .function("takeFocusRequest", &BrowserTopicPage::takeFocusRequest)
        .function("takeSelectRequest", &BrowserTopicPage::takeSelectRequest);

    // These need no page object: the script calls them on the module itself.
    function("roleTotals", &roleTotals);
    function("instruction", &instruction);
    function("roleName", &roleName);
    function("roleShortName", &roleShortName);
    function("roleDescription", &roleDescription);
    function("identificationProblem", &identificationProblem);
    function("fieldLine", &fieldLine);
    function("entryValue", &entryValue);

    // Sizes and limits are handed over as values, so the script need not repeat them and stays in
    // step with the content.
    constant("topicCount", questionnaire::TopicCount);
    constant("statementsPerTopic", questionnaire::StatementsPerTopic);
    constant("roleCount", questionnaire::RoleCount);
    constant("maxPoints", belbin::MaxPoints);
    constant("surnameCaption", text(belbin::SurnameCaption));
    constant("assessedCodeCaption", text(belbin::AssessedCodeCaption));
    constant("observerCodeCaption", text(belbin::ObserverCodeCaption));
}
