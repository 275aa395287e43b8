// SPDX-License-Identifier: GPL-3.0-or-later
// The formats of the conductor's lists and exports, without a journal.

#include "conductor/core/CsvFormat.h"
#include "content/Questionnaire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace conductor;

namespace {

// Checks how one test becomes the cells of the wide, long and list layouts, and how text is
// escaped for a workbook. Most checks start from the test built here, change a few fields of it
// and look cells up by their header name. It stops after two topics of seven and has no end and no
// totals, so that an empty cell can be told from a zero that was answered. Its code begins with a
// minus, which a spreadsheet would take for the start of a formula.
ExportedTest abandonedAfterTwoTopics() {
    ExportedTest test;
    test.id = "id-1";
    test.station = "st";
    test.code = "-7";
    test.surname = "Иванова";
    test.date = "2024-03-05";
    test.start = "09:15:02";
    TopicRow first;
    first.points = {0, 0, 0, 0, 0, 0, 7, 3};
    first.struck[7] = true;
    test.topics[0] = first;
    TopicRow second;
    second.points = {10, 0, 0, 0, 0, 0, 0, 0};
    test.topics[1] = second;
    return test;
}

// Gives the index of the first column of that name. For a name the header lacks it gives
// header.size(), one past the last cell, so a row must not be indexed with the result unless the
// name is known to be there.
std::size_t column(const Cells& header, const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
}

} // namespace

TEST(CsvFormat, WideLayoutHasTheColumnsInTheirOrderAndEmptyCellsForTopicsNeverReached) {
    const Cells header = wideHeader();
    // Eleven cells about the test, eight role totals, a rank and a band for each of eight roles
    // (16), the points of 7 topics by 8 positions (56), as many strikes, and two cells of
    // verification: 149 in all.
    ASSERT_EQ(header.size(), 11u + 8u + 16u + 56u + 56u + 2u);
    EXPECT_EQ(Cells(header.begin(), header.begin() + 11),
              (Cells{"id", "station", "code", "kind", "subject_code", "surname", "date", "start", "end", "duration_s",
                     "complete"}));
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const std::string name(questionnaire::roleShortName(role));
        // Roles count from 1, so role 1 stands at 11, 19 and 27 and role 8 at 18, 26 and 34, just
        // before the first points column at 35.
        EXPECT_EQ(header[static_cast<std::size_t>(10 + role)], name);
        EXPECT_EQ(header[static_cast<std::size_t>(18 + role)], name + "_PR");
        EXPECT_EQ(header[static_cast<std::size_t>(26 + role)], name + "_зона");
    }
    // Topic t, position s stands at 35 + (t - 1) * 8 + (s - 1): T7S8 is 35 + 48 + 7 = 90. Its
    // strike is 56 further on, at 146.
    EXPECT_EQ(header[35], "T1S1");
    EXPECT_EQ(header[42], "T1S8");
    EXPECT_EQ(header[43], "T2S1");
    EXPECT_EQ(header[90], "T7S8");
    EXPECT_EQ(header[91], "T1S1_struck");
    EXPECT_EQ(header[146], "T7S8_struck");
    EXPECT_EQ(Cells(header.end() - 2, header.end()), (Cells{"verified", "problem"}));

    const Cells row = wideRow(abandonedAfterTwoTopics());
    ASSERT_EQ(row.size(), header.size());
    // The apostrophe keeps a spreadsheet from evaluating a code that begins with a minus.
    EXPECT_EQ(row[column(header, "code")], "'-7");
    EXPECT_EQ(row[column(header, "kind")], "self");
    EXPECT_EQ(row[column(header, "subject_code")], "");
    EXPECT_EQ(row[column(header, "surname")], "Иванова");
    EXPECT_EQ(row[column(header, "end")], "");
    EXPECT_EQ(row[column(header, "duration_s")], "");
    EXPECT_EQ(row[column(header, "complete")], "0");
    EXPECT_EQ(row[column(header, std::string(questionnaire::roleShortName(1)))], "");
    // Without norms (or totals) a role has neither rank nor band.
    EXPECT_EQ(row[column(header, std::string(questionnaire::roleShortName(1)) + "_PR")], "");
    EXPECT_EQ(row[column(header, std::string(questionnaire::roleShortName(8)) + "_зона")], "");
    EXPECT_EQ(row[column(header, "T1S7")], "7");
    EXPECT_EQ(row[column(header, "T1S8")], "3");
    // The strike was set at index 7 of a zero-based array, which is position 8 of the layout.
    EXPECT_EQ(row[column(header, "T1S8_struck")], "1");
    EXPECT_EQ(row[column(header, "T2S1")], "10");
    EXPECT_EQ(row[column(header, "T2S8_struck")], "0");
    EXPECT_EQ(row[column(header, "T2S2")], "0"); // answered zeros stay
    // The topics never reached have neither points nor strikes.
    for (const char* unanswered : {"T3S1", "T7S8", "T3S1_struck", "T7S8_struck"}) {
        EXPECT_EQ(row[column(header, unanswered)], "") << unanswered;
    }
}

TEST(CsvFormat, AWorkbookTextCodesTheUnderscoreOfWhatTheFormatWouldReadAsACodedCharacter) {
    // In a workbook _xHHHH_ stands for a character, and _x005F_ for the underscore itself. An
    // underscore is coded when a lower-case x, four hexadecimal digits and another underscore
    // follow it; three digits, a Z, a capital X or a missing last underscore leave the text alone.
    // In "__x0041_" the first underscore stays plain, since the sequence starts at the second.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"_x0041_", "_x005F_x0041_"},
        {"Иванова_x00e9_Петрова", "Иванова_x005F_x00e9_Петрова"},
        {"_x005F_", "_x005F_x005F_"},
        {"__x0041__x0042_", "__x005F_x0041__x005F_x0042_"},
        {"_x0041", "_x0041"},
        {"_x041_", "_x041_"},
        {"_xZ041_", "_xZ041_"},
        {"_X0041_", "_X0041_"},
        {"a_b", "a_b"},
        {"", ""},
    };
    for (const auto& [text, written] : cases) {
        EXPECT_EQ(xlsxText(text), written) << text;
    }
}

TEST(CsvFormat, LongLayoutHasOneRowPerStatementOfEachTopicAnsweredWithItsRole) {
    EXPECT_EQ(longHeader(),
              (Cells{"id", "code", "kind", "subject_code", "topic", "position", "role", "points", "struck"}));
    const std::vector<Cells> rows = longRows(abandonedAfterTwoTopics());
    // Two topics answered by eight statements each; the five topics never reached give no rows.
    ASSERT_EQ(rows.size(), 16u);
    // Rows run by topic, then position, so index 7 is the last statement of topic 1 and index 8
    // opens topic 2. The role is asked of the questionnaire, so this check follows its key instead
    // of repeating it.
    EXPECT_EQ(rows[7],
              (Cells{"id-1", "'-7", "self", "", "1", "8",
                     std::string(questionnaire::roleShortName(questionnaire::roleOfStatement(1, 8))), "3", "1"}));
    EXPECT_EQ(rows[8][4], "2");
    // Within a topic every role is named once.
    for (int topic = 1; topic <= 2; ++topic) {
        // The set merges repeated names, so eight names left from a topic's eight rows mean that
        // none came twice.
        std::set<std::string> roles;
        for (const Cells& row : rows) {
            if (row[4] == std::to_string(topic)) {
                roles.insert(row[6]);
            }
        }
        EXPECT_EQ(roles.size(), 8u);
    }
}

TEST(CsvFormat, ListKeepsEachTestOnOneTabSeparatedLine) {
    ExportedTest test = abandonedAfterTwoTopics();
    // A tab would add a cell and a line end would split the line, so both are expected as spaces.
    test.surname = "Петров\tВторой\nстрока";
    test.complete = true;
    test.totals = questionnaire::RoleScores{1, 2, 3, 4, 5, 6, 7, 8};
    const std::string line = tabLine(listRow(test));
    EXPECT_EQ(line,
              "id-1\t2024-03-05\t09:15:02\tst\t-7\tself\t\tПетров Второй строка\t1\t1\t2\t3\t4\t5\t6\t7\t8\tок\n");
    // Eight cells up to the surname, the completion mark, eight totals and the verification make
    // 18. The code above is -7 without an apostrophe, since this layout is not meant for a
    // spreadsheet.
    EXPECT_EQ(listHeader().size(), 18u);
    EXPECT_EQ(listHeader().back(), "проверка");
}

// Every layout says beside the code whose test it is: the person's own, or an observer's of the person assessed.
TEST(CsvFormat, EachLayoutGivesTheKindAndThePersonAssessedAfterTheCode) {
    ExportedTest assessment = abandonedAfterTwoTopics();
    assessment.code = "Н-2";
    assessment.surname = "";
    assessment.kind = questionnaire::Perspective::Observer;
    assessment.subjectCode = "=К-1";
    struct Layout {
        const char* name;
        Cells header;
        Cells row;
    };
    const std::vector<Layout> layouts = {
        {"wide", wideHeader(), wideRow(assessment)},
        {"long", longHeader(), longRows(assessment).front()},
        {"list", listHeader(), listRow(assessment)},
    };
    for (const Layout& layout : layouts) {
        const std::size_t code = column(layout.header, "code");
        // A header without "code" gives its own size as the index, so this also stops the test
        // before the cells below are read past the end.
        ASSERT_LT(code + 2, layout.header.size()) << layout.name;
        EXPECT_EQ(layout.header[code + 1], "kind") << layout.name;
        EXPECT_EQ(layout.header[code + 2], "subject_code") << layout.name;
        EXPECT_EQ(layout.row[code], "Н-2") << layout.name;
        EXPECT_EQ(layout.row[code + 1], "observer") << layout.name;
    }
    // A file's code is guarded against formulas as the observer's own is; a terminal is guarded elsewhere.
    EXPECT_EQ(wideRow(assessment)[column(wideHeader(), "subject_code")], "'=К-1");
    EXPECT_EQ(longRows(assessment).front()[column(longHeader(), "subject_code")], "'=К-1");
    EXPECT_EQ(listRow(assessment)[column(listHeader(), "subject_code")], "=К-1");
}

TEST(CsvFormat, ATestThatFailedItsVerificationIsMarkedInTheLastColumns) {
    ExportedTest test = abandonedAfterTwoTopics();
    const Cells header = wideHeader();
    // The fixture never sets the flag: a test counts as verified until something marks it
    // otherwise.
    EXPECT_EQ(wideRow(test)[column(header, "verified")], "1");
    EXPECT_EQ(wideRow(test)[column(header, "problem")], "");
    EXPECT_EQ(listRow(test).back(), "ок");

    test.verified = false;
    test.problem = "итоги не совпадают с ответами";
    EXPECT_EQ(wideRow(test)[column(header, "verified")], "0");
    EXPECT_EQ(wideRow(test)[column(header, "problem")], "итоги не совпадают с ответами");
    // The list has one column for what the wide layout splits in two, so the mark and the reason
    // share the cell.
    EXPECT_EQ(listRow(test).back(), "ОШИБКА: итоги не совпадают с ответами");
}

TEST(CsvFormat, EachRolesRankAndBandFollowTheTotalsInRoleOrder) {
    ExportedTest test = abandonedAfterTwoTopics();
    test.totals = questionnaire::RoleScores{10, 9, 8, 7, 6, 5, 20, 5};
    RoleStandings standings;
    // Index r belongs to role r + 1, so the ranks run from 0 for role 1 to 70 for role 8. They
    // differ from one another, and a rank put under the wrong role would show.
    for (std::size_t r = 0; r < standings.size(); ++r) {
        standings[r].percentileRank = static_cast<int>(r) * 10;
    }
    // The roles between keep the band they start with, which is why role 4 is expected to read
    // "возможная".
    standings[0].band = questionnaire::Band::Preferred;
    standings[7].band = questionnaire::Band::LeastPreferred;
    test.standings = standings;
    const Cells header = wideHeader();
    const Cells row = wideRow(test);
    // Takes a role counted from 1; an empty suffix picks the column of its total.
    const auto cellOf = [&](int role, const char* suffix) {
        return row[column(header, std::string(questionnaire::roleShortName(role)) + suffix)];
    };
    EXPECT_EQ(cellOf(1, ""), "10");
    EXPECT_EQ(cellOf(1, "_PR"), "0");
    EXPECT_EQ(cellOf(7, "_PR"), "60");
    EXPECT_EQ(cellOf(8, "_PR"), "70");
    EXPECT_EQ(cellOf(1, "_зона"), "предпочитаемая");
    EXPECT_EQ(cellOf(4, "_зона"), "возможная");
    EXPECT_EQ(cellOf(8, "_зона"), "наименее предпочитаемая");
    EXPECT_EQ(Cells(header.end() - 2, header.end()), (Cells{"verified", "problem"}));
}
