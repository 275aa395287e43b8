// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The layout of the conductor's lists and exports, as plain functions over plain values: the columns and
// their order. The cells' quoting and their guard against formulas are those of every CSV file
// (analysis/CsvCells.h).

#include "content/Questionnaire.h"
#include "content/RoleAdvice.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace conductor {

// Where a role's total stands in the default norm set of the test's kind.
struct RoleStanding {
    int percentileRank = 0;
    questionnaire::Band band = questionnaire::Band::Possible;
};
using RoleStandings = std::array<RoleStanding, questionnaire::RoleCount>;

struct TopicRow {
    questionnaire::TopicPoints points{};
    questionnaire::StruckRows struck{};
};

// One test as it is exported: texts as they go into the cells.
struct ExportedTest {
    std::string id;
    std::string station;
    std::string code; // an observer's assessment: the observer's own code, empty when he stayed anonymous
    questionnaire::Perspective kind = questionnaire::Perspective::Self;
    std::string subjectCode; // the code of the person an observer assessed; empty for a self test
    std::string surname;
    std::string date;  // YYYY-MM-DD at the station
    std::string start; // HH:MM:SS
    std::string end;   // empty when the test was not finished
    std::optional<int> durationSeconds;
    bool complete = false;
    std::optional<questionnaire::RoleScores> totals;
    // In role order; empty without a default norm set or without totals.
    std::optional<RoleStandings> standings;
    std::array<std::optional<TopicRow>, questionnaire::TopicCount> topics; // empty where the topic was never reached
    bool verified = true;
    std::string problem; // why it failed its verification; empty when it passed
    std::string note; // how a test that passed is valid, when that is worth showing ("принят при обновлении …")
};

using Cells = std::vector<std::string>;

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// A text as a workbook's cell holds it. The format reads "_x0041_" as the character it codes, so a text that
// holds such a sequence itself has its underscore coded as "_x005F_": "_x0041_" is written "_x005F_x0041_".
std::string xlsxText(std::string_view text);

// How the column "kind" names a test's kind: "self" or "observer".
std::string_view kindText(questionnaire::Perspective kind);

// The columns of every test ("kind" and "subject_code" after "code", so that whose test it is reads as one;
// after the eight totals, each role's percentile rank "<role>_PR", then each role's
// band "<role>_зона"), then whether it passed its verification and why not ("verified", "problem"), last so
// that the columns before keep their places.
Cells wideHeader();
// The points and strikes of a topic never reached are empty cells.
Cells wideRow(const ExportedTest& test);

Cells longHeader();
// One row per statement of each topic answered, its kind and the person assessed beside its code.
std::vector<Cells> longRows(const ExportedTest& test);

// The columns for a terminal, the kind and the person assessed after the code, the verification last: "ок", or "ОШИБКА:
// " and the reason.
Cells listHeader();
Cells listRow(const ExportedTest& test);
// Tab-separated; tabs and line breaks inside a cell become blanks so that each test stays one line.
std::string tabLine(const Cells& cells);

} // namespace conductor
