// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TeamReportCsv.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using belbin::analysis::Member;

// Runs a team through the analysis and compares the resulting CSV text byte for byte. reportOf
// joins the two steps and returns an empty string, with a failure recorded, if the team is
// rejected. The report has a header and one row per role, and its number of code columns follows
// from the analysis.
std::string reportOf(const std::vector<Member>& team, char separator) {
    const auto result = belbin::analysis::analyseTeam(team);
    // Points into result, which therefore has to be a named variable that lives until the report
    // is written.
    const auto* analysis = std::get_if<belbin::analysis::TeamAnalysis>(&result);
    EXPECT_NE(analysis, nullptr);
    return analysis ? belbin::analysis::teamReportCsv(team, *analysis, separator) : "";
}

// The widest role has two codes, so there are two code columns and rows with fewer codes end in
// empty fields.
TEST(TeamReportCsv, oneRowPerRoleWithTheCountAndTheCodesPaddedToTheHeader) {
    const std::vector<Member> team = {
        {"A-1", {30, 20, 5, 5, 5, 5, 0, 0}},
        {"B-2", {0, 0, 0, 0, 0, 0, 0, 70}},
        {"C-3", {20, 5, 5, 5, 5, 5, 5, 20}},
    };
    EXPECT_EQ(reportOf(team, ';'), "Роль;Предпочитают;Код 1;Код 2\r\n"
                                   "Исполнитель;2;A-1;C-3\r\n"
                                   "Председатель;1;A-1;\r\n"
                                   "Формирователь;0;;\r\n"
                                   "Мыслитель;0;;\r\n"
                                   "Разведчик;0;;\r\n"
                                   "Оценщик;0;;\r\n"
                                   "Коллективист;0;;\r\n"
                                   "Доводчик;2;B-2;C-3\r\n");
}

// A code starting with an equals sign gets an apostrophe in front, so a spreadsheet reads it as
// text. Its inner quotes are doubled and the field is quoted; 7,5 is quoted because it contains
// the separator.
TEST(TeamReportCsv, codesAreGuardedAndQuotedWithTheSeparatorGiven) {
    const std::vector<Member> team = {
        {"=HYPERLINK(\"x\")", {10, 0, 0, 0, 0, 0, 0, 0}},
        {"7,5", {10, 0, 0, 0, 0, 0, 0, 0}},
    };
    EXPECT_EQ(reportOf(team, ','), "Роль,Предпочитают,Код 1,Код 2\r\n"
                                   "Исполнитель,2,\"'=HYPERLINK(\"\"x\"\")\",\"7,5\"\r\n"
                                   "Председатель,0,,\r\n"
                                   "Формирователь,0,,\r\n"
                                   "Мыслитель,0,,\r\n"
                                   "Разведчик,0,,\r\n"
                                   "Оценщик,0,,\r\n"
                                   "Коллективист,0,,\r\n"
                                   "Доводчик,0,,\r\n");
}

TEST(TeamReportCsv, teamThatPrefersNothingHasNoCodeColumns) {
    const std::vector<Member> team = {{"A", {}}, {"B", {}}};
    const std::string csv = reportOf(team, ';');
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "Роль;Предпочитают");
    // The line breaks on both sides make this match the whole row, so a trailing separator would
    // fail.
    EXPECT_NE(csv.find("\r\nДоводчик;0\r\n"), std::string::npos);
}

} // namespace
