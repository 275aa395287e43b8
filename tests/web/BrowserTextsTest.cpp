// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/wasm/BrowserTexts.h"
#include "content/Questionnaire.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One row of the table: the lines as given and the paragraphs expected of them. The name becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct ParagraphCase {
    const char* name;
    std::vector<std::string_view> lines;
    std::vector<std::string> paragraphs;
};

class BrowserParagraphs : public testing::TestWithParam<ParagraphCase> {};

TEST_P(BrowserParagraphs, JoinLinesAsTheBrowserWrapsThem) {
    const std::vector<std::string_view>& lines = GetParam().lines;
    EXPECT_EQ(belbin::web::paragraphs(lines), GetParam().paragraphs);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BrowserParagraphs,
    testing::Values(ParagraphCase{"LinesOfOneParagraph", {"Первая строка", "вторая."}, {"Первая строка вторая."}},
                    ParagraphCase{
                        "WordBrokenByAHyphen", {"Вам предстоит зани-", "мать роль."}, {"Вам предстоит занимать роль."}},
                    ParagraphCase{"DashAfterABlankStays", {"Роль -", "это вклад."}, {"Роль - это вклад."}},
                    ParagraphCase{"BlankLinesPartParagraphs", {"Один.", " ", "", "Два."}, {"Один.", "Два."}},
                    ParagraphCase{"BlanksAroundLinesGo", {"   Отступ  ", "  конец. "}, {"Отступ конец."}},
                    ParagraphCase{"NothingButBlanks", {" ", ""}, {}}),
    [](const testing::TestParamInfo<ParagraphCase>& info) { return std::string(info.param.name); });

// A hyphen with a blank after it and none before is a word broken at the station's line end and left apart.
bool hasBrokenWord(const std::string& paragraph) {
    // In "зани- мать" a letter stands before the hyphen, so the word counts as broken; in "Роль -
    // это" a blank does, so the search goes on from the next byte. A hyphen that opens the
    // paragraph has nothing before it and is passed over. Searching bytes works in UTF-8, where
    // neither character occurs inside a longer sequence.
    for (auto at = paragraph.find("- "); at != std::string::npos; at = paragraph.find("- ", at + 1)) {
        if (at > 0 && paragraph[at - 1] != ' ') {
            return true;
        }
    }
    return false;
}

// Runs the joining over the real instructions and role descriptions, where a line break the table
// above does not foresee would show up. Roles are numbered from 1.
TEST(BrowserParagraphsOfTheContent, LeaveNoWordBrokenInTwo) {
    for (const questionnaire::Perspective perspective : questionnaire::Perspectives) {
        for (const std::string& paragraph : belbin::web::paragraphs(questionnaire::instruction(perspective))) {
            EXPECT_FALSE(hasBrokenWord(paragraph)) << paragraph;
        }
    }
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        for (const std::string& paragraph : belbin::web::paragraphs(questionnaire::roleDescription(role))) {
            EXPECT_FALSE(hasBrokenWord(paragraph)) << paragraph;
        }
    }
}

} // namespace
